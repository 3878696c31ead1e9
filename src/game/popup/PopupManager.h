#pragma once
// The one way dialogs reach the screen: it shows one popup at a time and queues later requests in
// arrival order. A popup to show is a template, copied under the manager for each showing and destroyed
// when it closes, or a popup placed in a scene, which is reused. The manager lives in the persistent set
// (the first one made stays; any later one destroys itself) and is reached through Instance(); it is not
// a Singleton, so nothing makes one on demand.

#include <any>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <typeindex>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Template.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/PromptPopup.h"

// A popup to show: a template or a live popup of a scene.
class PopupSource {
public:
    PopupSource() = default;
    PopupSource(Popup* scenePopup) : live(scenePopup) {}
    template <class T>
    requires std::is_base_of_v<Popup, T> PopupSource(const engine::Template<T>& popupTemplate) {
        if (popupTemplate)
            make = [popupTemplate](engine::GameObject* parent) -> Popup* {
                return popupTemplate.Instantiate(parent);
            };
    }

    bool IsTemplate() const { return static_cast<bool>(make); }
    // A template, or a scene popup that still exists.
    bool IsSet() const { return IsTemplate() || static_cast<bool>(live); }
    Popup* Live() const { return live.Get(); }
    Popup* Instantiate(engine::GameObject* parent) const { return make ? make(parent) : nullptr; }

private:
    std::function<Popup*(engine::GameObject*)> make;
    engine::Handle<Popup> live;
};

struct PopupRequest {
    PopupSource popup;
    std::any param;
};

class PopupManager : public engine::Component {
public:
    static constexpr const char* kNullActivePopupError = "ActivePopup is null already!";

    static PopupManager* Instance();

    engine::Template<AlertPopup> defaultAlertPopup;
    engine::Template<ModalPopup> defaultModalPopup;
    engine::Template<PromptPopup> defaultPromptPopup;
    engine::Template<AlertPopup> diamondGetPopup;

    // Shows the default popup of that kind (AlertPopup, ModalPopup or PromptPopup); any other kind is
    // ignored.
    void ShowPopup(std::type_index kind, std::any param);
    void ShowPopup(const PopupSource& popup, std::any param);
    PopupSource GetDefaultPopup(std::type_index kind) const;
    // Drops every waiting request; the popup showing now stays.
    void ClearAllQueuedPopup();
    // Attached to the showing popup's OnClose: shows the next request.
    void onActivePopupClose();

    Popup* ActivePopup() const { return activePopup.Get(); }
    std::size_t QueuedCount() const { return popupQueue.size(); }

    // Raised once a popup has been given its parameters and starts to open.
    engine::Event<Popup&> PopupShown;
    // Raised when the showing popup has closed, with the label of the button that closed it, before the
    // next request is shown.
    engine::Event<Popup&, const std::string&> PopupClosed;

protected:
    void Awake() override;

private:
    void showNext();

    engine::Handle<Popup> activePopup;
    engine::ListenerId activeCloseListener = 0;
    std::deque<PopupRequest> popupQueue;
};
