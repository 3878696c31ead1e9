#pragma once
// A question with a one-line text field and one button: the button hands the field's text to the
// caller's callback, then the popup fades out and closes. The default text is the field's placeholder
// hint, never its text. ShowDefault shows the popup manager's default input dialog.

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "game/popup/Popup.h"

namespace engine {
class InputField;
class RichTextLabel;
}  // namespace engine

class PromptPopup : public Popup {
public:
    static constexpr float FadeInSeconds = 0.1f;
    static constexpr float FadeOutSeconds = 0.1f;

    struct parameter {
        std::string titleText;
        std::string contentText;
        std::string defaultText;
        std::string buttonText;
        std::function<void(const std::string&)> buttonCallback;
    };

    engine::Handle<engine::RichTextLabel> titleLabel;
    engine::Handle<engine::RichTextLabel> contentLabel;
    engine::Handle<engine::RichTextLabel> buttonLabel;
    engine::Handle<engine::InputField> inputField;

    static void ShowDefault(const parameter& param);

    void Init(const std::any& param) override;
    void doOpen() override;
    void doClose() override;
    std::string_view KindName() const override { return "PromptPopup"; }

    // The button's handler.
    void Confirm();

protected:
    void pressButton(std::size_t index) override;

private:
    std::function<void(const std::string&)> callback;
};
