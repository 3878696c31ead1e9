#pragma once
// A one-line text entry that takes the keyboard focus when pressed: typed text is appended, Backspace
// removes the last character, Enter or a press elsewhere ends the edit, and Escape ends it with the text
// from when the focus came. There is no caret, selection or multi-line mode; control characters are dropped.

#include <string>
#include <string_view>

#include "engine/Event.h"
#include "engine/ui/InputEvents.h"
#include "engine/ui/Selectable.h"

namespace engine {

class InputField : public Selectable, public IFocusHandler {
public:
    std::string placeholder;
    int characterLimit = 0;  // in characters (code points); 0 means no limit

    Event<const std::string&> onValueChanged;
    // Raised with the final text when the field loses the focus by Enter, Escape, a press elsewhere
    // or Blur(); not when it is disabled or destroyed.
    Event<const std::string&> onEndEdit;

    const std::string& Text() const { return text; }
    // Cut to the character limit; raises onValueChanged when the text changes.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    bool ShowsPlaceholder() const { return text.empty(); }

    bool IsFocused() const { return focused; }
    void Focus();
    void Blur();

    bool CanFocus() const override { return IsInteractable(); }
    void OnFocus() override;
    void OnBlur() override;
    void OnTextInput(std::string_view utf8) override;
    void OnKey(Key key) override;

protected:
    void OnDisable() override;

private:
    std::string limited(std::string value) const;
    void changeText(std::string value);

    std::string text;
    std::string textAtFocus;
    bool focused = false;
};

}  // namespace engine
