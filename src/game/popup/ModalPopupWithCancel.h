#pragma once
// A two-button question with a third, cancelling button. It has no default popup: scenes place their
// own and show them through the popup manager.

#include <functional>
#include <string>

#include "game/popup/ModalPopup.h"

class ModalPopupWithCancel : public ModalPopup {
public:
    struct parameter {
        std::string titleText;
        std::string contentText;
        std::string positiveButtonLabel;
        std::string negativeButtonLabel;
        std::string cancelButtonLabel;
        std::function<void()> positiveCallback;
        std::function<void()> negativeCallback;
        std::function<void()> cancelCallback;
    };

    engine::Handle<engine::RichTextLabel> cancelButtonLabel;

    void Init(const std::any& param) override;
    std::string_view KindName() const override { return "ModalPopupWithCancel"; }

    // The cancel button's handler.
    void Cancel();

protected:
    void pressButton(std::size_t index) override;
    int cancelButtonIndex() const override { return 2; }

private:
    std::function<void()> cancelCallback;
};
