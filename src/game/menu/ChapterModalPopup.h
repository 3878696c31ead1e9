#pragma once
// The chapter popup of chapter selection: a modal popup that also shows the chapter's number and, for a
// chapter that costs something, its price. It fades in slower than the plain modal popup.

#include <functional>
#include <string>

#include "engine/Handle.h"
#include "game/popup/ModalPopup.h"

namespace engine {
class GameObject;
}

class ChapterModalPopup : public ModalPopup {
public:
    static constexpr float FadeInSeconds = 0.6f;

    struct parameter {
        std::string titleText;
        std::string contentText;
        std::string chapterID;  // the number text
        std::string positiveButtonLabel;
        std::string negativeButtonLabel;
        int priceNumber = 0;
        std::function<void()> positiveCallback;
        std::function<void()> negativeCallback;
    };

    engine::Handle<engine::RichTextLabel> chapterNumberLabel;
    engine::Handle<engine::RichTextLabel> priceNumberLabel;
    engine::Handle<engine::GameObject> priceObject;

    void Init(const std::any& param) override;
    void doOpen() override;
    std::string_view KindName() const override { return "ChapterModalPopup"; }
};
