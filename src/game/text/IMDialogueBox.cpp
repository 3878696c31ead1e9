#include "game/text/IMDialogueBox.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"

REGISTER_DIALOGUE_BOX(IMDialogueBox)

namespace {

engine::RectTransform* rectOf(IMMessageBox* box) {
    return box ? box->gameObject()->GetComponent<engine::RectTransform>() : nullptr;
}

}  // namespace

void IMDialogueBox::Start() {
    instance = this;
    setUpPool();
}

void IMDialogueBox::setUpPool() {
    // A message may arrive before the first frame has started this box.
    if (poolMade)
        return;
    poolMade = true;
    if (!pooled.empty())
        return;
    engine::GameObject* holder = messageBoxsHolderRect ? messageBoxsHolderRect->gameObject() : gameObject();
    for (int i = 0; i < poolSize; ++i)
        if (IMMessageBox* box = messageBoxTemplate.Instantiate(holder))
            ReturnToPool(box);
}

void IMDialogueBox::ReturnToPool(IMMessageBox* box) {
    if (!box)
        return;
    std::erase_if(leaving, [box](const Leaving& l) { return l.box.Get() == box; });
    if (std::any_of(pooled.begin(), pooled.end(), [box](const auto& h) { return h.Get() == box; }))
        return;
    // A reused bubble must not be dragged about by the moves of its previous message.
    if (engine::RectTransform* rect = rectOf(box))
        engine().Tweens().Kill(rect);
    box->gameObject()->SetActive(false);
    pooled.push_back(box);
}

// Every bubble is either on screen or on its way out: the ones on their way out jump to their end and
// reach the pool now, so the new message has a bubble. Making extra bubbles instead would let a
// fast-clearing script grow the thread without bound.
void IMDialogueBox::finishLeaving() {
    std::vector<Leaving> sentAway;
    sentAway.swap(leaving);
    for (Leaving& l : sentAway) {
        if (l.tween.IsActive())
            l.tween.Kill(true);
        else if (l.box)
            ReturnToPool(l.box.Get());
    }
}

IMMessageBox* IMDialogueBox::takeFromPool() {
    if (pooled.empty()) {
        while (!spawned.empty() && !spawned.front()) {
            spawned.pop_front();
            resting.pop_front();
        }
        if (!spawned.empty()) {
            IMMessageBox* oldest = spawned.front().Get();
            spawned.pop_front();
            resting.pop_front();
            ReturnToPool(oldest);
        } else {
            finishLeaving();
        }
    }
    while (!pooled.empty()) {
        IMMessageBox* box = pooled.front().Get();
        pooled.pop_front();
        if (box)
            return box;
    }
    return nullptr;
}

void IMDialogueBox::ShowText(const DialogueContents& contents) {
    setUpPool();
    IMMessageBox* box = takeFromPool();
    if (!box) {
        engine::Log::Warning("IMDialogueBox has no message bubble to show a message in");
        return;
    }
    box->gameObject()->SetActive(true);

    const std::string message = ContentText(contents, 0);
    const bool left = ContentFlag(contents, 1);
    const engine::Color bgColor = ContentColor(contents, 2).value_or(engine::Color::White());
    const std::optional<Picture> icon = ContentPicture(contents, 3);
    if (lastIconShown && lastIconShown == icon) {
        box->ShowText(message, left, bgColor, std::nullopt);
    } else {
        box->ShowText(message, left, bgColor, icon);
        lastIconShown = icon;
    }

    // Drawn beneath the older bubbles while it slides in. The anchored position is what places a UI
    // object, so the bubble's start goes there.
    box->gameObject()->SetAsFirstSibling();
    const float height = box->ExpectedHeight();
    const float startY = std::max(MinSizeForIcon - height, 0.0f) + startingOffsetY;
    if (engine::RectTransform* rect = rectOf(box)) {
        rect->anchoredPosition = {left ? -OffscreenX : OffscreenX, startY};
        engine::TweenAnchorPosX(*rect, 0, SlideInSeconds);
    }

    const float slot = std::max(MinSizeForIcon, height) + Spacing;
    for (std::size_t i = 0; i < spawned.size(); ++i) {
        Resting& rest = resting[i];
        rest.y += slot;
        if (engine::RectTransform* rect = rectOf(spawned[i].Get())) {
            rest.rise.Kill();
            rest.rise = engine::TweenAnchorPosY(*rect, rest.y, MoveUpSeconds).Handle();
        }
    }

    spawned.push_back(box);
    resting.push_back({startY, {}});
    fadeGroupTo(fadeGroup.Get(), 1, fadeDuration, RunningFade::Keep);
}

void IMDialogueBox::ClearMessages() {
    engine::Handle<IMDialogueBox> self(this);
    for (auto& handle : spawned) {
        IMMessageBox* box = handle.Get();
        engine::RectTransform* rect = rectOf(box);
        if (!rect)
            continue;
        engine::Tween& tween =
            engine::TweenAnchorPosY(*rect, LeaveY, LeaveSeconds).OnComplete([self, handle] {
                if (self && handle)
                    self->ReturnToPool(handle.Get());
            });
        leaving.push_back({handle, tween.Handle()});
    }
    spawned.clear();
    resting.clear();
    lastIconShown.reset();
    fadeGroupTo(fadeGroup.Get(), 0, fadeDuration, RunningFade::Stop);
}
