/*
 * Edits one UTF-8 string in whole code points and raises events as it changes. Focus() and Blur()
 * only ask the dispatcher; the focused flag is set in OnFocus(), and typed text and keys are
 * ignored while it is false. Edits that notify go through changeText(), which stays silent when
 * the text is the same. OnFocus() also saves the text that Escape brings back.
 */
#include "engine/ui/InputField.h"

#include <cstddef>

#include "engine/Engine.h"
#include "engine/InputDispatcher.h"

namespace engine {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so the bytes that are not of this form mark the
// starts of characters.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t countCodePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if (!isContinuationByte(c))
            ++n;
    return n;
}

// The byte length of the code point starting at `start`.
std::size_t codePointLength(std::string_view s, std::size_t start) {
    std::size_t end = start + 1;
    while (end < s.size() && isContinuationByte(s[end]))
        ++end;
    return end - start;
}

bool isControl(std::string_view codePoint) {
    auto c = static_cast<unsigned char>(codePoint[0]);
    return codePoint.size() == 1 && (c < 0x20 || c == 0x7F);
}

}  // namespace

void InputField::SetText(std::string value) {
    changeText(limited(std::move(value)));
}

void InputField::SetTextWithoutNotify(std::string value) {
    text = limited(std::move(value));
}

std::string InputField::limited(std::string value) const {
    if (characterLimit <= 0)
        return value;
    // Advances by whole characters so that the cut cannot split one. With a limit of 2, a string
    // of characters 1, 2 and 1 bytes long is cut at byte 3.
    std::size_t kept = 0, at = 0;
    while (at < value.size() && kept < static_cast<std::size_t>(characterLimit)) {
        at += codePointLength(value, at);
        ++kept;
    }
    value.resize(at);
    return value;
}

void InputField::changeText(std::string value) {
    if (value == text)
        return;
    text = std::move(value);
    onValueChanged.Invoke(text);
}

void InputField::Focus() {
    engine().Input().SetFocus(this);
}

void InputField::Blur() {
    if (engine().Input().Focused() == this)
        engine().Input().ClearFocus();
}

void InputField::OnFocus() {
    focused = true;
    textAtFocus = text;
}

void InputField::OnBlur() {
    if (!focused)
        return;
    focused = false;
    onEndEdit.Invoke(text);
}

void InputField::OnTextInput(std::string_view utf8) {
    if (!focused || !IsInteractable())
        return;
    // The insertion is built in a copy, so a long paste raises onValueChanged at most once.
    // Dropped control characters use up none of the limit.
    std::string next = text;
    std::size_t count = countCodePoints(next);
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t len = codePointLength(utf8, at);
        std::string_view cp = utf8.substr(at, len);
        at += len;
        if (isControl(cp))
            continue;
        if (characterLimit > 0 && count >= static_cast<std::size_t>(characterLimit))
            break;
        next.append(cp);
        ++count;
    }
    changeText(std::move(next));
}

void InputField::OnKey(Key key) {
    if (!focused)
        return;
    switch (key) {
        case Key::Backspace: {
            // Only editing needs an interactable field; Enter and Escape can still end the edit
            // when it is not.
            if (text.empty() || !IsInteractable())
                return;
            std::size_t end = text.size() - 1;
            while (end > 0 && isContinuationByte(text[end]))
                --end;
            changeText(text.substr(0, end));
            break;
        }
        case Key::Enter:
            Blur();
            break;
        case Key::Escape:
            // Restored before the blur, so that OnBlur() reports the restored text.
            changeText(textAtFocus);
            Blur();
            break;
    }
}

void InputField::OnDisable() {
    // A field switched off drops the focus quietly: its listeners may be going away with it.
    if (!focused)
        return;
    // Cleared before ClearFocus(), so that OnBlur() returns early and raises no onEndEdit.
    focused = false;
    if (engine().Input().Focused() == this)
        engine().Input().ClearFocus();
}

}  // namespace engine
