/*
 * Builds the title screen from the back to the front: background and logo, the start button, the
 * user ID and new account controls, then the two popups. The LoginPage driver comes after them,
 * because it is handed pointers to the popups, the fade group and the ID label. From then on the
 * two buttons only forward their clicks to that page. Register puts the build under the scene's
 * name and declares the same two buttons for presses by name.
 */
#include "scenes/LoginScene.h"

#include "engine/GameObject.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/popup/ModalPopup.h"
#include "game/startup/LoginPage.h"
#include "scenes/EngagementObjects.h"
#include "scenes/GameScenes.h"
#include "scenes/PersistentOverlay.h"
#include "scenes/SceneButtons.h"

namespace {

// Layout of the title screen, in canvas units (1920 x 1080, origin at the lower left).
constexpr engine::Rect kScreenRect{0, 0, 1920, 1080};
// Centred across the canvas: 360 + 1200 / 2 = 960, half of 1920. The start button below shares
// that axis, as 700 + 520 / 2 is also 960.
constexpr engine::Rect kLogoRect{360, 520, 1200, 420};
constexpr engine::Rect kStartButtonRect{700, 200, 520, 140};
constexpr engine::Rect kUserIDRect{40, 24, 1000, 56};
// Ends at 1620 + 260 = 1880, which leaves the same margin of 40 on the right as the user ID has on
// the left.
constexpr engine::Rect kNewAccountRect{1620, 24, 260, 72};
constexpr float kStartFontSize = 60;
constexpr float kSmallFontSize = 30;
constexpr engine::Color kStartInk = engine::Color::White();
constexpr engine::Color kIDInk{1, 0.95f, 0.97f, 0.9f};
constexpr const char* kStartText = "START";
constexpr const char* kNewAccountText = "New account";

// `rect` counts from the parent's lower left corner, so a label that fills a button starts at 0, 0
// and not at the button's place on the canvas. Labels take no raycasts, which lets a click on the
// text reach the button beneath it.
engine::RichTextLabel* addLabel(engine::Engine& engine, engine::GameObject* parent, engine::Rect rect,
                                float fontSize, engine::Color color, engine::TextAlignment alignment,
                                std::string text, bool bold) {
    auto* label =
        engine::CreateUIObjectAt(engine, "Label", parent, rect)->AddComponent<engine::RichTextLabel>();
    label->SetFontSize(fontSize);
    label->SetAlignment(alignment);
    label->color = color;
    label->raycastTarget = false;
    if (bold) {
        // Puts the bold face in the regular slot of a copy of the default family, so the whole
        // text is bold without markup and other labels keep their font.
        engine::FontFamily family = engine::FontLibrary::Shared().DefaultFamily();
        family.regular = family.bold;
        label->SetFont(family);
    }
    label->SetText(std::move(text));
    return label;
}

}  // namespace

LoginScene LoginScene::Build(engine::Engine& engine) {
    LoginScene built;
    engine::GameObject* canvas = engine::CreateCanvas(engine, "LoginCanvas");
    engine::Image* background = engine::CreateImage(engine, "Background", canvas, kScreenRect);
    background->sprite = Cover;
    background->raycastTarget = false;
    engine::Image* logo = engine::CreateImage(engine, "Logo", canvas, kLogoRect);
    logo->sprite = "ui/title_logo";
    logo->raycastTarget = false;

    // The start button is a child of this group, so the page can fade the button and its text
    // together through one alpha.
    engine::GameObject* startGroupObject = engine::CreateUIObject(engine, "StartButtonGroup", canvas);
    auto* startGroup = startGroupObject->AddComponent<engine::FadeGroup>();
    built.startButton = engine::CreateButton(engine, StartButtonName, startGroupObject, kStartButtonRect);
    built.startButton->gameObject()->GetComponent<engine::Image>()->sprite = "ui/title_start_button";
    addLabel(engine, built.startButton->gameObject(), {0, 0, kStartButtonRect.width, kStartButtonRect.height},
             kStartFontSize, kStartInk, engine::TextAlignment::Middle, kStartText, true);

    // Starts empty; the page receives this label below as its UserIDLabel.
    built.userIDLabel = addLabel(engine, canvas, kUserIDRect, kSmallFontSize, kIDInk,
                                 engine::TextAlignment::MiddleLeft, "", false);
    // addLabel names its objects "Label", so this one is renamed to be told apart from the button
    // texts.
    built.userIDLabel->gameObject()->SetName("UserIDLabel");

    built.newAccountButton = engine::CreateButton(engine, NewAccountButtonName, canvas, kNewAccountRect);
    built.newAccountButton->gameObject()->GetComponent<engine::Image>()->sprite = "ui/popup_button_quiet";
    addLabel(engine, built.newAccountButton->gameObject(),
             {0, 0, kNewAccountRect.width, kNewAccountRect.height}, kSmallFontSize, kStartInk,
             engine::TextAlignment::Middle, kNewAccountText, true);

    // The scene's own popups lie over everything else of it.
    ModalPopup* agreement = PersistentOverlay::BuildModalPopup(engine, canvas, "EULAPopup");
    ModalPopup* social = PersistentOverlay::BuildModalPopup(engine, canvas, "FacebookloginPopup");

    built.page = engine.CreateObject("LoginPage")->AddComponent<LoginPage>();
    LoginPage* page = built.page;
    page->EULAPopup = agreement;
    page->FacebookloginPopup = social;
    page->StartButtonFadeGroup = startGroup;
    page->UserIDLabel = built.userIDLabel;
    page->CoverImage = Cover;
    page->BGM = engine::AudioClipLibrary::Resolve(Music);
    // The listeners hold a handle instead of the raw pointer, so a click that comes after the page
    // is destroyed finds null and is dropped.
    engine::Handle<LoginPage> pageHandle(page);
    built.startButton->onClick.Add([pageHandle] {
        if (LoginPage* p = pageHandle.Get())
            p->Login();
    });
    built.newAccountButton->onClick.Add([pageHandle] {
        if (LoginPage* p = pageHandle.Get())
            p->NewAccount();
    });
    // Each launch of the game passes here: its reminders and the attribution start once per launch.
    EngagementObjects::Build(engine);
    return built;
}

// The record that Build returns is dropped here, as the objects live on in the scene. The names
// declared are the constants Build gives to the buttons, which keeps presses by name in step with
// the scene.
void LoginScene::Register(engine::SceneRegistry& registry) {
    registry.Register(GameScenes::Login, [](engine::Engine& engine) { Build(engine); });
    SceneButtons::Declare(GameScenes::Login, {{StartButtonName, "starts the login"},
                                              {NewAccountButtonName, "starts over with a new account"}});
}
