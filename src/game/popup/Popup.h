#pragma once
// The base of every popup: whether it is showing, the actions run after it closed, its fade group, and
// what it shows (kind, title, content, button labels) for transcripts and scripted answers. Popups are
// shown through PopupManager, which calls Init and doOpen; each kind closes itself from its button
// handlers. It has no look of its own: the scenes build the objects and wire the buttons.

#include <any>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

namespace engine {
class FadeGroup;
}

class Popup : public engine::Component {
public:
    bool IsOpen = false;
    // Run after the popup has closed.
    engine::Event<> OnClose;
    // The group that fades the popup and gates its buttons; a kind takes the one on its own object when
    // none is set.
    engine::Handle<engine::FadeGroup> fadeGroup;

    // Takes the kind's parameter record; the base does nothing.
    virtual void Init(const std::any& param);
    virtual void doOpen() = 0;
    virtual void doClose() = 0;

    void Open();
    void Close();

    // The kind's class name ("AlertPopup").
    virtual std::string_view KindName() const = 0;
    // What Init put on show; a button is named by its label text.
    const std::string& Title() const { return title; }
    const std::string& Content() const { return content; }
    const std::vector<std::string>& Buttons() const { return buttons; }
    // The label of the button whose handler ran last, empty before any.
    const std::string& PressedButton() const { return pressedButton; }

    // Open and accepting presses: the fade-in has ended.
    bool CanBePressed() const;
    // Runs the handler of the button with that label, as a click on it does; false when there is no such
    // button or the popup does not accept presses yet.
    bool Press(std::string_view buttonLabel);
    // The confirming button (the first one), as the Enter key does.
    bool PressConfirm();
    // The cancel button, as the Escape key does; false for a kind without one.
    bool PressCancel();
    bool HasCancel() const { return cancelButtonIndex() >= 0; }

protected:
    // What every kind's ShowDefault does: the manager's default popup of that kind, if there is a manager.
    static void showDefault(std::type_index kind, std::any param);
    // Runs the handler of the button at that index of Buttons().
    virtual void pressButton(std::size_t index) = 0;
    // The index of the cancel button in Buttons(), or -1.
    virtual int cancelButtonIndex() const { return -1; }

    void describe(std::string titleText, std::string contentText, std::vector<std::string> buttonLabels);
    void notePressed(std::size_t index);
    // The group set in the scene, else the one on this object.
    engine::FadeGroup* takeGroup();
    // For Init: the record of type P inside `param`, or nothing (logged) for any other value.
    template <class P>
    const P* parameterOf(const std::any& param) const {
        const P* p = std::any_cast<P>(&param);
        if (!p)
            logWrongParameter();
        return p;
    }

    // The fades the kinds share. Each stops the group's running fade first.
    enum class StartAlpha { Current, Zero };
    // Not interactable and blocking; fades to 1, interactable once the fade ends.
    void fadeIn(float durationSeconds, StartAlpha start);
    // Not interactable; fades to 0, then Close().
    void fadeOutAndClose(float durationSeconds);
    // Not interactable and not blocking, alpha 0 at once.
    void hideAtOnce();
    // Not interactable and not blocking; fades to 0.
    void fadeOutClosed(float durationSeconds);
    // Not interactable, before a button handler runs its callback.
    void stopPresses();

private:
    void logWrongParameter() const;

    std::string title;
    std::string content;
    std::vector<std::string> buttons;
    std::string pressedButton;
};
