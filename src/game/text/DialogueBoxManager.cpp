/*
 * Switches between the dialogue boxes by kind, keeping the active and previous box as handles.
 * Showing looks the box up, hides a different one that was active, then shows the new one and
 * raises the events in that same order.
 */
#include "game/text/DialogueBoxManager.h"

#include "engine/Log.h"

DialogueBox* DialogueBoxManager::getDialogbox(DialogueBoxKind kind) {
    // An empty slot or a repeated kind keeps the sizes unequal, so the registry is then rebuilt at
    // each lookup; of two boxes of one kind the later wins.
    if (!kindRegistry || kindRegistry->size() != AvailableDialogs.size()) {
        kindRegistry.emplace();
        for (auto& box : AvailableDialogs)
            if (box)
                (*kindRegistry)[box->Kind()] = box;
    }
    auto found = kindRegistry->find(kind);
    return found != kindRegistry->end() ? found->second.Get() : nullptr;
}

void DialogueBoxManager::ShowDialogueText(const DialogueContents& contents, DialogueBoxKind kind) {
    if (!DialogueBox::IsDialogueBoxKind(kind)) {
        engine::Log::Error(DialogueBox::kNotADialogueBoxError);
        return;
    }
    previousBox = activeBox;
    activeBox = getDialogbox(kind);
    if (DialogueBox* previous = previousBox.Get(); previous && previous != activeBox.Get()) {
        previous->HideText();
        BoxHidden.Invoke(*previous);
    }
    if (DialogueBox* active = activeBox.Get()) {
        active->ShowText(contents);
        activeContent = contents;
        BoxShown.Invoke(*active, contents);
    }
}

void DialogueBoxManager::HideDialogueText() {
    previousBox = activeBox;
    activeBox.Reset();
    activeContent.reset();
    if (DialogueBox* previous = previousBox.Get()) {
        previous->HideText();
        BoxHidden.Invoke(*previous);
    }
}
