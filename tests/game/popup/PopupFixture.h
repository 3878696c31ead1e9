#pragma once
// A fresh headless engine with a popup manager whose default popups are small templates: a root with a
// fade group that starts transparent, the kind's labels and, for the prompt, an input field. Buttons
// are pressed through the popups' own handlers.

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Template.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/ModalPopupWithCancel.h"
#include "game/popup/PopupManager.h"
#include "game/popup/PromptPopup.h"

class PopupFixture : public ::testing::Test {
protected:
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    PopupManager* manager = nullptr;

    void SetUp() override {
        engine::GameObject* canvas = engine::CreateCanvas(eng, "PopupCanvas", 10);
        manager = canvas->AddComponent<PopupManager>();
        manager->defaultAlertPopup = engine::Template<AlertPopup>([this](engine::GameObject* parent) {
            auto* popup = root<AlertPopup>(parent, "Alert");
            popup->titleLabel = label(popup, "Title");
            popup->contentLabel = label(popup, "Content");
            popup->buttonLabel = label(popup, "Button");
            return popup;
        });
        manager->defaultModalPopup = engine::Template<ModalPopup>([this](engine::GameObject* parent) {
            auto* popup = root<ModalPopup>(parent, "Modal");
            fillModal(popup);
            return popup;
        });
        manager->defaultPromptPopup = engine::Template<PromptPopup>([this](engine::GameObject* parent) {
            auto* popup = root<PromptPopup>(parent, "Prompt");
            popup->titleLabel = label(popup, "Title");
            popup->contentLabel = label(popup, "Content");
            popup->buttonLabel = label(popup, "Button");
            popup->inputField =
                engine::CreateUIObject(eng, "Field", popup->gameObject())->AddComponent<engine::InputField>();
            return popup;
        });
    }

    template <class P>
    P* root(engine::GameObject* parent, const std::string& name) {
        engine::GameObject* object = engine::CreateUIObject(eng, name, parent);
        object->AddComponent<engine::FadeGroup>()->alpha = 0;
        return object->AddComponent<P>();
    }
    engine::RichTextLabel* label(Popup* popup, const std::string& name) {
        return engine::CreateUIObject(eng, name, popup->gameObject())->AddComponent<engine::RichTextLabel>();
    }
    void fillModal(ModalPopup* popup) {
        popup->titleLabel = label(popup, "Title");
        popup->contentLabel = label(popup, "Content");
        popup->positiveButtonLabel = label(popup, "Yes");
        popup->negativeButtonLabel = label(popup, "No");
    }
    // A reusable popup placed in the active scene.
    ModalPopupWithCancel* scenePopupWithCancel() {
        engine::GameObject* canvas = engine::CreateCanvas(eng, "SceneCanvas");
        auto* popup = root<ModalPopupWithCancel>(canvas, "RateUs");
        fillModal(popup);
        popup->cancelButtonLabel = label(popup, "Later");
        return popup;
    }

    std::string text(const engine::Handle<engine::RichTextLabel>& l) const {
        return l ? l->Text() : "<none>";
    }
    // Steps until the showing popup accepts presses; false if it never does within a second.
    bool stepUntilPressable() {
        return harness.StepUntil(
            [this] { return manager->ActivePopup() && manager->ActivePopup()->CanBePressed(); }, 60);
    }
    // Frames until the popup has closed, at most a second.
    int framesUntilClosed(Popup* popup) {
        engine::Handle<Popup> watched(popup);
        int frames = 0;
        while (watched && watched->IsOpen && frames < 60) {
            harness.Step();
            ++frames;
        }
        return frames;
    }
};
