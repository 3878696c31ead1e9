#pragma once
// A question with a positive and a negative button. The pressed button runs its callback, then the
// popup fades out and closes. ShowDefault shows the popup manager's default two-button dialog.

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "game/popup/Popup.h"

namespace engine {
class RichTextLabel;
}

class ModalPopup : public Popup {
public:
    static constexpr float FadeInSeconds = 0.3f;
    static constexpr float AnswerFadeSeconds = 0.1f;
    static constexpr float CloseFadeSeconds = 0.2f;

    struct parameter {
        std::string titleText;
        std::string contentText;
        std::string positiveButtonLabel;
        std::string negativeButtonLabel;
        std::function<void()> positiveCallback;
        std::function<void()> negativeCallback;
    };

    // The title may be absent.
    engine::Handle<engine::RichTextLabel> titleLabel;
    engine::Handle<engine::RichTextLabel> contentLabel;
    engine::Handle<engine::RichTextLabel> positiveButtonLabel;
    engine::Handle<engine::RichTextLabel> negativeButtonLabel;
    std::function<void()> positiveCallback;
    std::function<void()> negativeCallback;

    static void ShowDefault(const parameter& param);

    void Init(const std::any& param) override;
    void doOpen() override;
    void doClose() override;
    std::string_view KindName() const override { return "ModalPopup"; }

    // true for the positive button, false for the negative one.
    void Confirm(bool answer);

protected:
    void pressButton(std::size_t index) override;
    // Sets the labels and keeps the callbacks; the kinds built on this one add their own parts.
    void initModal(const std::string& titleText, const std::string& contentText, const std::string& positive,
                   const std::string& negative, std::function<void()> onPositive,
                   std::function<void()> onNegative);
};
