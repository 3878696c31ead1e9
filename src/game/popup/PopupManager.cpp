/*
 * Runs popups one after another: ShowPopup either queues a request or makes its popup active,
 * gives it its parameters and opens it. The popup's OnClose comes back to onActivePopupClose,
 * which frees the active place and lets showNext take the oldest waiting request. The activePopup
 * handle decides between showing and queueing, so it has to be set and reset at the right moment.
 */
#include "game/popup/PopupManager.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/core/InstanceSlot.h"

using ManagerSlot = InstanceSlot<PopupManager>;

PopupManager* PopupManager::Instance() {
    return ManagerSlot::Get();
}

void PopupManager::Awake() {
    if (ManagerSlot::Get()) {
        engine().Destroy(gameObject());
        return;
    }
    engine().DontDestroyOnLoad(gameObject());
    ManagerSlot::Set(this);
}

PopupSource PopupManager::GetDefaultPopup(std::type_index kind) const {
    if (kind == typeid(AlertPopup))
        return defaultAlertPopup;
    if (kind == typeid(ModalPopup))
        return defaultModalPopup;
    if (kind == typeid(PromptPopup))
        return defaultPromptPopup;
    return {};
}

void PopupManager::ShowPopup(std::type_index kind, std::any param) {
    PopupSource popup = GetDefaultPopup(kind);
    // An unknown kind and a default template that was not set both give a source without a maker,
    // and both end here.
    if (!popup.IsTemplate())
        return;
    ShowPopup(popup, std::move(param));
}

void PopupManager::ShowPopup(const PopupSource& popup, std::any param) {
    if (activePopup) {
        popupQueue.push_back({popup, std::move(param)});
        return;
    }
    Popup* shown = nullptr;
    if (popup.IsTemplate()) {
        shown = popup.Instantiate(gameObject());
        if (!shown) {
            engine::Log::Error("A popup template built nothing; the request is dropped");
        } else {
            engine::Handle<engine::GameObject> copy(shown->gameObject());
            shown->OnClose.Add([copy] {
                if (engine::GameObject* object = copy.Get())
                    object->engine().Destroy(object);
            });
        }
    } else {
        shown = popup.Live();
        if (!shown)
            engine::Log::Warning("A popup to show is gone with its scene; the request is dropped");
    }
    // showNext calls back into this method, so several dead requests in a row are dropped one by
    // one until a popup shows or the queue is empty.
    if (!shown) {
        // The requests behind it would otherwise wait for a close that never comes.
        showNext();
        return;
    }

    // Set before Init and doOpen, so that a request made from inside either is queued and does not
    // open on top of this popup.
    activePopup = engine::Handle<Popup>(shown);
    shown->Init(param);
    engine::Handle<PopupManager> self(this);
    // Attached before doOpen, so that even a popup that closes while opening is noticed.
    activeCloseListener = shown->OnClose.Add([self] {
        if (PopupManager* manager = self.Get())
            manager->onActivePopupClose();
    });
    shown->IsOpen = true;
    shown->doOpen();
    PopupShown.Invoke(*shown);
}

void PopupManager::ClearAllQueuedPopup() {
    popupQueue.clear();
}

void PopupManager::onActivePopupClose() {
    Popup* closed = activePopup.Get();
    if (!closed) {
        engine::Log::Error(kNullActivePopupError);
        return;
    }
    // A scene popup is shown again later; a listener left on it would run once more at each later
    // close.
    closed->OnClose.Remove(activeCloseListener);
    // Must come before showNext, since ShowPopup would otherwise find a popup still active and put
    // the request back in the queue.
    activePopup.Reset();
    PopupClosed.Invoke(*closed, closed->PressedButton());
    showNext();
}

void PopupManager::showNext() {
    if (popupQueue.empty())
        return;
    // Taken off the queue before it is shown, because a request that fails calls showNext again
    // and must not meet itself at the front.
    PopupRequest next = std::move(popupQueue.front());
    popupQueue.pop_front();
    ShowPopup(next.popup, std::move(next.param));
}
