#pragma once
// A message with one button. The button runs the caller's callback, then the popup fades out and
// closes. ShowDefault shows the popup manager's default alert.

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "game/popup/Popup.h"

namespace engine {
class RichTextLabel;
}

class AlertPopup : public Popup {
public:
    static constexpr float FadeInSeconds = 0.1f;
    static constexpr float FadeOutSeconds = 0.1f;

    struct parameter {
        std::string titleText;
        std::string contentText;
        std::string buttonText;
        std::function<void()> buttonCallback;
    };

    // Each may be absent.
    engine::Handle<engine::RichTextLabel> titleLabel;
    engine::Handle<engine::RichTextLabel> contentLabel;
    engine::Handle<engine::RichTextLabel> buttonLabel;

    // Shows the manager's default alert; nothing without a manager.
    static void ShowDefault(const parameter& param);

    void Init(const std::any& param) override;
    void doOpen() override;
    void doClose() override;
    std::string_view KindName() const override { return "AlertPopup"; }

    // The button's handler.
    void Confirm();

protected:
    void pressButton(std::size_t index) override;

private:
    std::function<void()> callback;
};
