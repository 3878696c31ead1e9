#include "scenes/StoryScene.h"

#include "engine/stage/Animator.h"
#include "engine/stage/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/story/AutoButton.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptIDDisplay.h"
#include "game/story/TapIndicator.h"

namespace {

// Layout of the story screen, in canvas units (1920 x 1080, origin at the lower left).
constexpr engine::Rect kAutoButtonRect{1740, 960, 140, 80};
constexpr engine::Rect kTapMarkRect{1800, 40, 60, 60};
constexpr engine::Rect kRowIDRect{20, 1030, 300, 40};
constexpr engine::Vec3 kCameraPosition{0, 0, -10};

}  // namespace

StoryScene StoryScene::Build(engine::Engine& engine) {
    StoryScene built;
    built.scene = engine.ReplaceScenes("Story");

    engine::GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform.localPosition = kCameraPosition;
    built.camera = cameraObject->AddComponent<engine::Camera>();
    built.camera->isMain = true;

    built.dialogueSystem = engine.CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    DialogueSystem* system = built.dialogueSystem;

    built.canvas = engine::CreateCanvas(engine, "StoryCanvas");
    // The tap area comes first, so every box and widget is drawn, and hit, above it.
    built.tapArea = engine::CreateButton(engine, "TapArea", built.canvas, {0, 0, 1920, 1080});
    if (auto* image = built.tapArea->gameObject()->GetComponent<engine::Image>())
        image->color = engine::Color::Clear();
    built.tapArea->onClick.Add([system] { system->ScreenClick(); });

    built.boxes = StoryScreenBoxes::Build(engine, built.canvas);

    built.autoToggle = engine::CreateButton(engine, "AutoButton", built.canvas, kAutoButtonRect);
    built.autoToggle->gameObject()->GetComponent<engine::Image>()->sprite = "ui/auto_button";
    built.autoToggle->onClick.Add([system] { system->ToggleAuto(); });
    auto* autoTint = built.autoToggle->gameObject()->AddComponent<AutoButton>();
    autoTint->system = system;

    engine::Image* tapMark = engine::CreateImage(engine, "TapIndicator", built.canvas, kTapMarkRect);
    tapMark->sprite = "ui/tap_mark";
    tapMark->raycastTarget = false;
    tapMark->gameObject()->AddComponent<engine::Animator>();
    built.tapIndicator = tapMark->gameObject()->AddComponent<TapIndicator>();
    TapIndicator* indicator = built.tapIndicator;
    engine::Handle<TapIndicator> indicatorHandle(indicator);
    system->RowPlaying.Add([indicatorHandle](int) {
        if (auto* i = indicatorHandle.Get())
            i->RowPlay();
    });
    system->RowDone.Add([indicatorHandle](int) {
        if (auto* i = indicatorHandle.Get())
            i->RowDone();
    });

    engine::GameObject* rowID = engine::CreateUIObjectAt(engine, "ScriptID", built.canvas, kRowIDRect);
    auto* rowLabel = rowID->AddComponent<engine::RichTextLabel>();
    rowLabel->SetFontSize(24);
    rowLabel->raycastTarget = false;
    built.scriptID = rowID->AddComponent<ScriptIDDisplay>();
    built.scriptID->system = system;
    return built;
}
