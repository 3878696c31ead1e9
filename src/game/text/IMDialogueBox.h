#pragma once
// The instant-message box: a phone-chat thread of bubbles that slide in from the sender's side while
// the older ones move up. Bubbles come from a fixed pool; when the pool runs dry the oldest bubble on
// screen is reused, so the thread keeps at most poolSize bubbles; when every bubble is still leaving
// after ClearMessages, their exits finish at once and one of them is reused. Hiding the box leaves the
// thread on screen (another kind may show over it); only ClearMessages takes it away.

#include <deque>
#include <optional>
#include <vector>

#include "engine/Handle.h"
#include "engine/Template.h"
#include "engine/Tween.h"
#include "game/text/DialogueBox.h"
#include "game/text/IMMessageBox.h"

namespace engine {
class FadeGroup;
class RectTransform;
}  // namespace engine

// Contents: 0 message, 1 left (true: the other party), 2 bubble colour, 3 icon (a picture or none).
class IMDialogueBox : public DialogueBox {
public:
    static constexpr float OffscreenX = 3000;
    static constexpr float SlideInSeconds = 0.4f;
    static constexpr float MoveUpSeconds = 0.2f;
    static constexpr float LeaveY = 2000;
    static constexpr float LeaveSeconds = 0.4f;

    // The box that started last; the hide command clears its thread.
    static inline engine::Handle<IMDialogueBox> instance;

    engine::Template<IMMessageBox> messageBoxTemplate;
    // Parent of every bubble.
    engine::Handle<engine::RectTransform> messageBoxsHolderRect;
    float MinSizeForIcon = 216;
    float startingOffsetY = 400;
    float Spacing = 60;
    int poolSize = 8;
    engine::Handle<engine::FadeGroup> fadeGroup;
    float fadeDuration = 0.4f;

    void ShowText(const DialogueContents& contents) override;
    // Does nothing: the thread stays when another kind is shown.
    void HideText() override {}
    // Sends every bubble up and away, back to the pool, and fades the thread out.
    void ClearMessages();
    // Deactivates the bubble and puts it at the end of the pool, unless it is there already.
    void ReturnToPool(IMMessageBox* box);

    const std::deque<engine::Handle<IMMessageBox>>& pooledBox() const { return pooled; }
    // Oldest first.
    const std::deque<engine::Handle<IMMessageBox>>& spawnedBox() const { return spawned; }
    const std::optional<Picture>& lastIcon() const { return lastIconShown; }

protected:
    void Start() override;

private:
    struct Leaving {
        engine::Handle<IMMessageBox> box;
        engine::TweenHandle tween;
    };

    // Once: fills the pool with copies of the bubble template under the holder.
    void setUpPool();
    IMMessageBox* takeFromPool();
    void finishLeaving();

    std::deque<engine::Handle<IMMessageBox>> pooled;
    std::deque<engine::Handle<IMMessageBox>> spawned;
    // In step with spawned: the anchored y each bubble's moves leave it at, and its move there. Messages
    // closer together than a move stack from there, not from where the running move has got to.
    struct Resting {
        float y = 0;
        engine::TweenHandle rise;
    };
    std::deque<Resting> resting;
    // Bubbles sent away by ClearMessages that have not reached the pool yet.
    std::vector<Leaving> leaving;
    std::optional<Picture> lastIconShown;
    bool poolMade = false;
};
