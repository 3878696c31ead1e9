/*
 * Checks at once whether a key applies to the popup or choice on screen, then queues the actual
 * press on the engine, so the returned answer comes before anything is pressed.
 */
#include "app/WindowKeys.h"

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/ads/AdScreen.h"
#include "game/popup/PopupManager.h"
#include "game/text/ChoiceDialogueBox.h"
#include "scenes/PersistentOverlay.h"

namespace WindowKeys {

bool PressPopup(engine::Engine& engine, PopupKey key) {
    PopupManager* manager = PopupManager::Instance();
    Popup* popup = manager ? manager->ActivePopup() : nullptr;
    if (!popup || (key == PopupKey::Cancel && !popup->HasCancel()))
        return false;
    // Taken, but nothing is pressed while an ad video covers the popup.
    if (engine::ads::AdScreen::Current().Showing())
        return true;
    // The popup can go away before the queued action runs, so the action captures a handle and
    // looks it up again; if that yields null, nothing is pressed although the key was reported as
    // taken.
    engine::Handle<Popup> target(popup);
    engine.QueueFrameStartAction([target, key] {
        if (Popup* p = target.Get())
            key == PopupKey::Cancel ? p->PressCancel() : p->PressConfirm();
    });
    return true;
}

bool PressChoice(engine::Engine& engine, ChoiceDialogueBox* box, int option) {
    // A null box is accepted and simply leaves the key untaken.
    if (!box || !box->CanBePressed() || PersistentOverlay::CatchesTaps())
        return false;
    engine::Handle<ChoiceDialogueBox> target(box);
    // Options count from 0: 0 is left, and every other value, not just 1, is right.
    const ChoiceSide side = option == 0 ? ChoiceSide::Left : ChoiceSide::Right;
    engine.QueueFrameStartAction([target, side] {
        if (ChoiceDialogueBox* b = target.Get())
            b->Press(side);
    });
    return true;
}

}  // namespace WindowKeys
