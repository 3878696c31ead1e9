#pragma once
// The story screen's dialogue boxes, one per kind: shows the requested kind with its contents and hides
// the kind that was showing before, so that at most one kind is active at a time. Showing the active
// kind again updates it in place. It does not lay boxes out; the scene configures AvailableDialogs.

#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/core/Singleton.h"
#include "game/text/DialogueBox.h"
#include "game/text/DialogueContents.h"

class DialogueBoxManager : public Singleton<DialogueBoxManager> {
public:
    // At most one box per kind.
    std::vector<engine::Handle<DialogueBox>> AvailableDialogs;

    // Raised right after the manager called a box's ShowText (BoxShown) or HideText (BoxHidden).
    engine::Event<DialogueBox&, const DialogueContents&> BoxShown;
    engine::Event<DialogueBox&> BoxHidden;

    DialogueBox* ActiveBox() const { return activeBox.Get(); }
    DialogueBox* PreviousBox() const { return previousBox.Get(); }
    const std::optional<DialogueContents>& ActiveContent() const { return activeContent; }

    // A kind that is not a dialogue box kind logs an error and changes nothing. A kind with no box
    // configured hides the active box and shows nothing.
    void ShowDialogueText(const DialogueContents& contents, DialogueBoxKind kind);
    template <class T>
    void ShowDialogueText(const DialogueContents& contents) {
        ShowDialogueText(contents, DialogueBox::KindOf<T>());
    }
    void HideDialogueText();

private:
    DialogueBox* getDialogbox(DialogueBoxKind kind);

    // Built from AvailableDialogs, and rebuilt whenever its size differs from that list's.
    std::optional<std::unordered_map<DialogueBoxKind, engine::Handle<DialogueBox>>> kindRegistry;
    engine::Handle<DialogueBox> activeBox;
    engine::Handle<DialogueBox> previousBox;
    std::optional<DialogueContents> activeContent;
};
