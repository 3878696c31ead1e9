#include "scenes/StoryScene.h"

#include "engine/loading/SceneRegistry.h"
#include "engine/stage/Animator.h"
#include "engine/stage/Camera.h"
#include "engine/stage/ParticleEmitter.h"
#include "engine/stage/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/affinity/Affinity.h"
#include "game/menu/PillarBox.h"
#include "game/rewards/AdFallback.h"
#include "game/stage/CameraBreathShake.h"
#include "game/stage/CameraEffectManager.h"
#include "game/stage/CharacterIntroEffect.h"
#include "game/stage/CompleteChapterRewardItem.h"
#include "game/stage/CompleteChapterRewardList.h"
#include "game/stage/TouchParticle.h"
#include "game/stage/VNBackgroundManager.h"
#include "game/stage/VNCharacterManager.h"
#include "game/stage/likeParticleObject.h"
#include "game/story/AutoButton.h"
#include "game/story/ChapterCompletePanel.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptIDDisplay.h"
#include "game/story/Story.h"
#include "game/story/TapIndicator.h"
#include "scenes/GameScenes.h"
#include "scenes/SceneButtons.h"

namespace {

// Layout of the story screen, in canvas units (1920 x 1080, origin at the lower left).
constexpr engine::Rect kAutoButtonRect{1740, 960, 140, 80};
constexpr engine::Rect kTapMarkRect{1800, 40, 60, 60};
constexpr engine::Rect kRowIDRect{20, 1030, 300, 40};
constexpr engine::Rect kMenuButtonRect{40, 960, 160, 80};
constexpr engine::Rect kDialogueToggleRect{220, 960, 160, 80};
constexpr engine::Color kControlColor{0.18f, 0.12f, 0.22f, 0.75f};
// The chapter-complete panel: a darkened screen, the title, the reward lines from the top of the list
// down, and Continue.
constexpr engine::Color kPanelShade{0.05f, 0.02f, 0.08f, 0.8f};
constexpr engine::Rect kPanelTitleRect{360, 760, 1200, 120};
// Wide enough that a reward naming a CG stays on one line: a wrapped line would run into the next.
constexpr engine::Rect kRewardListRect{510, 330, 1300, 400};
constexpr engine::Vec2 kRewardLineSize{1300, 50};
constexpr engine::Rect kContinueRect{810, 150, 300, 100};
constexpr engine::Color kContinueColor{0.85f, 0.35f, 0.55f, 1};
constexpr engine::Vec3 kCameraPosition{0, 0, -10};
// The stage is 19.2 x 10.8 world units at the camera's base size; characters stand in five slots and
// walk in from well outside the view.
constexpr engine::Vec3 kSlots[] = {
    {-6.4f, -2.5f, 0}, {-3.2f, -2.5f, 0}, {0, -2.5f, 0}, {3.2f, -2.5f, 0}, {6.4f, -2.5f, 0}};
constexpr engine::Vec3 kEntryPoints[] = {{-16, -2.5f, 0}, {16, -2.5f, 0}};
constexpr int kBackgroundOrder = -100;
// Backgrounds fill the view at the camera's base size, with a margin for the camera's sway.
constexpr engine::Vec2 kBackgroundSize{19.2f * 1.08f, 10.8f * 1.08f};
// A slow breath: the camera rises and sinks a few pixels' worth.
constexpr engine::Vec3 kBreathAmount{0, 0.12f, 0};

// The intro effect: a warm light behind the characters (between the background and the figures) and
// sparkles rising over them, from near the foot of the stage.
constexpr int kIntroGlowOrder = -50;
constexpr engine::Vec2 kIntroGlowSize{12, 10.8f};
constexpr engine::Vec3 kIntroGlowPosition{0, 0.5f, 0};
constexpr engine::Vec3 kIntroSparklesPosition{0, -4, -5};
constexpr engine::Color kIntroGlowColor{1, 0.96f, 0.9f, 0.9f};

engine::GameObject* buildCharacterIntro(engine::Engine& engine) {
    engine::GameObject* intro = engine.CreateObject("CharacterIntro");
    // Configured while inactive, so that its first OnEnable is the effect command's.
    intro->SetActive(false);
    engine::GameObject* glowObject = engine.CreateObject("IntroGlow", intro);
    glowObject->transform.localPosition = kIntroGlowPosition;
    auto* glow = glowObject->AddComponent<engine::SpriteRenderer>();
    glow->sprite = "fx/intro_glow";
    glow->size = kIntroGlowSize;
    glow->sortingOrder = kIntroGlowOrder;
    engine::GameObject* sparkleObject = engine.CreateObject("IntroSparkles", intro);
    sparkleObject->transform.localPosition = kIntroSparklesPosition;
    auto* sparkles = sparkleObject->AddComponent<engine::ParticleEmitter>();
    sparkles->emissionRatePerSecond = 18;
    sparkles->maxParticles = 80;
    sparkles->lifetimeSeconds = 3.5f;
    sparkles->startSpeedMin = 1.5f;
    sparkles->startSpeedMax = 4;
    sparkles->spreadDegrees = 150;
    sparkles->startSize = 0.1f;
    sparkles->startColor = {1, 0.95f, 0.75f, 1};
    sparkles->endColor = {1, 0.7f, 0.85f, 1};
    sparkles->gravity = {0, -0.25f, 0};
    auto* effect = intro->AddComponent<CharacterIntroEffect>();
    effect->glow = glow;
    effect->sparkles = sparkles;
    effect->glowColor = kIntroGlowColor;
    return intro;
}

// The like effect: a short burst of rose and white sparks beside a character's head.
likeParticleObject* buildLikeEffect(engine::Engine& engine, engine::GameObject* parent) {
    engine::GameObject* object = engine.CreateObject("LikeEffect", parent);
    object->SetActive(false);
    auto* burst = object->AddComponent<engine::ParticleEmitter>();
    burst->playOnStart = true;
    burst->loop = false;
    burst->durationSeconds = 0.5f;
    burst->emissionRatePerSecond = 90;
    burst->maxParticles = 80;
    burst->lifetimeSeconds = 1.4f;
    burst->startSpeedMin = 1.5f;
    burst->startSpeedMax = 3.2f;
    burst->spreadDegrees = 140;
    burst->startSize = 0.16f;
    burst->startColor = {1, 0.45f, 0.65f, 1};
    burst->endColor = {1, 0.9f, 0.95f, 1};
    burst->gravity = {0, -1.2f, 0};
    auto* like = object->AddComponent<likeParticleObject>();
    like->Particle = burst;
    return like;
}

engine::RichTextLabel* addLabel(engine::Engine& engine, std::string name, engine::GameObject* parent,
                                const std::string& text, float fontSize) {
    auto* label =
        engine::CreateUIObject(engine, std::move(name), parent)->AddComponent<engine::RichTextLabel>();
    label->SetFontSize(fontSize);
    label->SetAlignment(engine::TextAlignment::Middle);
    label->raycastTarget = false;
    label->SetText(text);
    return label;
}

// A plain button: a tinted plate with its caption.
engine::Button* buildControl(engine::Engine& engine, std::string name, engine::GameObject* parent,
                             engine::Rect rect, engine::Color color, const std::string& caption,
                             float fontSize) {
    engine::Button* button = engine::CreateButton(engine, name, parent, rect);
    button->gameObject()->GetComponent<engine::Image>()->color = color;
    addLabel(engine, name + "Label", button->gameObject(), caption, fontSize);
    return button;
}

// One reward line: configured before it wakes, so that its first OnEnable finds its parts.
CompleteChapterRewardItem* buildRewardLine(engine::Engine& engine, engine::GameObject* list) {
    engine::GameObject* line = engine::CreateUIObject(engine, "RewardLine", list, kRewardLineSize);
    line->SetActive(false);
    auto* rect = line->GetComponent<engine::RectTransform>();
    // Lines hang from the top of the list.
    rect->anchoredPosition.y = (kRewardListRect.height - kRewardLineSize.y) / 2;
    auto* item = line->AddComponent<CompleteChapterRewardItem>();
    item->content = rect;
    item->label = addLabel(engine, "RewardText", line, "", 36);
    item->label->SetAlignment(engine::TextAlignment::MiddleLeft);
    line->SetActive(true);
    return item;
}

}  // namespace

StoryScene StoryScene::Build(engine::Engine& engine, const std::string& contentFolder) {
    StoryScene built;
    built.scene = engine.ReplaceScenes(GameScenes::Story);
    for (const engine::SceneBuildStep& step : BuildSteps(built, contentFolder))
        step.build(engine);
    return built;
}

std::vector<engine::SceneBuildStep> StoryScene::BuildSteps(StoryScene& into,
                                                           const std::string& contentFolder) {
    StoryScene* built = &into;
    return {
        {1, [built, contentFolder](engine::Engine& engine) { built->buildStage(engine, contentFolder); }},
        {2, [built](engine::Engine& engine) { built->buildStory(engine); }},
        {1, [built, contentFolder](engine::Engine& engine) { built->buildWidgets(engine, contentFolder); }},
    };
}

void StoryScene::Register(engine::SceneRegistry& registry, const std::string& contentFolder,
                          std::function<void(StoryScene&)> built) {
    // The record the steps fill in; every load starts it afresh, and the steps keep it alive.
    auto state = std::make_shared<StoryScene>();
    std::vector<engine::SceneBuildStep> steps{{0, [state](engine::Engine& engine) {
                                                   *state = StoryScene();
                                                   state->scene = engine.ActiveScene();
                                               }}};
    for (engine::SceneBuildStep& step : BuildSteps(*state, contentFolder))
        steps.push_back(
            {step.weight, [state, build = std::move(step.build)](engine::Engine& engine) { build(engine); }});
    if (built)
        steps.push_back({0, [state, built = std::move(built)](engine::Engine&) { built(*state); }});
    registry.Register(GameScenes::Story, std::move(steps));
    SceneButtons::Declare(GameScenes::Story, {{"TapArea", "taps the story"},
                                              {"AutoButton", "switches auto mode on and off"},
                                              {"Continue", "leaves the chapter-complete panel"},
                                              {"MenuButton", "leaves the chapter for the menu"}});
}

void StoryScene::buildStage(engine::Engine& engine, const std::string& contentFolder) {
    engine::GameObject* cameraObject = engine.CreateObject("Main Camera");
    cameraObject->transform.localPosition = kCameraPosition;
    camera = cameraObject->AddComponent<engine::Camera>();
    cameraObject->AddComponent<PillarBox>();
    camera->isMain = true;
    cameraAnimator = cameraObject->AddComponent<engine::Animator>();
    breathShake = cameraObject->AddComponent<CameraBreathShake>();
    breathShake->amount = kBreathAmount;

    engine::GameObject* background = engine.CreateObject("Background");
    auto* backdrop = background->AddComponent<engine::SpriteRenderer>();
    backdrop->sortingOrder = kBackgroundOrder;
    backdrop->size = kBackgroundSize;
    backgrounds = background->AddComponent<VNBackgroundManager>();

    characters = engine.CreateObject("VNCharacterManager")->AddComponent<VNCharacterManager>();
    characters->Positions.assign(std::begin(kSlots), std::end(kSlots));
    characters->EntryPoint.assign(std::begin(kEntryPoints), std::end(kEntryPoints));
    characters->figures = FigureLibrary::FromFolder(contentFolder);
}

void StoryScene::buildStory(engine::Engine& engine) {
    dialogueSystem = engine.CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    DialogueSystem* system = dialogueSystem;
    story = dialogueSystem->gameObject()->AddComponent<Story>();

    canvas = engine::CreateCanvas(engine, "StoryCanvas");
    // The tap area comes first, so every box and widget is drawn, and hit, above it.
    tapArea = engine::CreateButton(engine, "TapArea", canvas, {0, 0, 1920, 1080});
    if (auto* image = tapArea->gameObject()->GetComponent<engine::Image>())
        image->color = engine::Color::Clear();
    tapArea->onClick.Add([system] { system->ScreenClick(); });

    // The screen overlays darken and tint the stage and its characters; the dialogue boxes lie over them,
    // so that the dimmed box is its text over a darkened screen.
    effects = engine.CreateObject("CameraEffectManager")->AddComponent<CameraEffectManager>();
    engine::Image* black = engine::CreateImage(engine, "BlackOverlay", canvas, {0, 0, 1920, 1080});
    black->color = engine::Color::Clear();
    black->raycastTarget = false;
    black->gameObject()->SetActive(false);
    effects->blackOverlay = black;
    engine::GameObject* pink = engine::CreateUIObject(engine, "PinkOverlay", canvas);
    auto* pinkGroup = pink->AddComponent<engine::FadeGroup>();
    pinkGroup->alpha = 0;
    pinkGroup->blocksInput = false;
    engine::Image* pinkTint = engine::CreateImage(engine, "PinkTint", pink, {0, 0, 1920, 1080});
    pinkTint->color = {1, 0.55f, 0.75f, 0.35f};
    pinkTint->raycastTarget = false;
    effects->PinkParticle = pinkGroup;

    boxes = StoryScreenBoxes::Build(engine, canvas);
}

void StoryScene::buildWidgets(engine::Engine& engine, const std::string& contentFolder) {
    DialogueSystem* system = dialogueSystem;
    effects->CharacterIntroObject = buildCharacterIntro(engine);
    effects->animator = cameraAnimator;
    effects->breathShake = breathShake;
    effects->CameraClips.folder = contentFolder;
    engine::Engine* eng = &engine;
    effects->likeParticleTemplate = engine::Template<likeParticleObject>(
        [eng](engine::GameObject* parent) { return buildLikeEffect(*eng, parent); });
    // The reward lines of the chapter-complete panel must be in before it shows.
    effects->ChapterCompleting.Add([] {
        if (Affinity* affinity = Affinity::Instance())
            affinity->CheckAll();
        // Loaded while the panel shows, so that it is ready when the player continues.
        PreloadInterstitialWithFallback();
    });
    // The sparkle answers taps in every scene, so one is made once and kept.
    if (!engine.FindObjectOfType<TouchParticle>()) {
        engine::GameObject* sparkle = engine.CreateObject("TouchParticle");
        auto* emitter = sparkle->AddComponent<engine::ParticleEmitter>();
        emitter->emissionRatePerSecond = 0;
        emitter->lifetimeSeconds = 0.6f;
        emitter->startSpeedMin = 1;
        emitter->startSpeedMax = 2.5f;
        emitter->spreadDegrees = 360;
        emitter->startSize = 0.15f;
        emitter->startColor = {1, 0.9f, 0.95f, 1};
        emitter->endColor = {1, 0.6f, 0.8f, 0};
        sparkle->AddComponent<TouchParticle>();
        engine.DontDestroyOnLoad(sparkle);
    }

    autoToggle = engine::CreateButton(engine, "AutoButton", canvas, kAutoButtonRect);
    autoToggle->gameObject()->GetComponent<engine::Image>()->sprite = "ui/auto_button";
    autoToggle->onClick.Add([system] { system->ToggleAuto(); });
    auto* autoTint = autoToggle->gameObject()->AddComponent<AutoButton>();
    autoTint->system = system;

    engine::Image* tapMark = engine::CreateImage(engine, "TapIndicator", canvas, kTapMarkRect);
    tapMark->sprite = "ui/tap_mark";
    tapMark->raycastTarget = false;
    tapMark->gameObject()->AddComponent<engine::Animator>();
    tapIndicator = tapMark->gameObject()->AddComponent<TapIndicator>();
    TapIndicator* indicator = tapIndicator;
    engine::Handle<TapIndicator> indicatorHandle(indicator);
    system->RowPlaying.Add([indicatorHandle](int) {
        if (auto* i = indicatorHandle.Get())
            i->RowPlay();
    });
    system->RowDone.Add([indicatorHandle](int) {
        if (auto* i = indicatorHandle.Get())
            i->RowDone();
    });

    engine::GameObject* rowID = engine::CreateUIObjectAt(engine, "ScriptID", canvas, kRowIDRect);
    auto* rowLabel = rowID->AddComponent<engine::RichTextLabel>();
    rowLabel->SetFontSize(24);
    rowLabel->raycastTarget = false;
    scriptID = rowID->AddComponent<ScriptIDDisplay>();
    scriptID->system = system;

    // The chapter controls lie over the complete panel: when there is nothing to complete, the menu
    // button is the way out.
    buildCompletePanel(engine);
    buildChapterControls(engine);
}

void StoryScene::buildChapterControls(engine::Engine& engine) {
    Story* driver = story;
    driver->DialogueCanvas = boxes.layer->AddComponent<engine::FadeGroup>();

    menuButton = buildControl(engine, "MenuButton", canvas, kMenuButtonRect, kControlColor, "Menu", 32);
    driver->MenuButton = menuButton->gameObject()->AddComponent<engine::FadeGroup>();
    engine::Handle<Story> handle(driver);
    menuButton->onClick.Add([handle] {
        if (Story* s = handle.Get())
            s->GoMenu();
    });

    // CG replays can hide the dialogue to show the picture alone.
    dialogueToggle =
        buildControl(engine, "DialogueToggle", canvas, kDialogueToggleRect, kControlColor, "Text", 32);
    auto* toggleGroup = dialogueToggle->gameObject()->AddComponent<engine::FadeGroup>();
    toggleGroup->alpha = 0;
    toggleGroup->interactable = false;
    driver->DialogueToggle = toggleGroup;
    auto shown = std::make_shared<bool>(true);
    dialogueToggle->onClick.Add([handle, shown] {
        *shown = !*shown;
        if (Story* s = handle.Get())
            s->ShowDialogueCanvas(*shown);
    });
}

void StoryScene::buildCompletePanel(engine::Engine& engine) {
    engine::GameObject* panel = engine::CreateUIObject(engine, "CompleteChapter", canvas);
    panel->SetActive(false);
    auto* group = panel->AddComponent<engine::FadeGroup>();
    group->alpha = 0;
    // The shade catches every tap, so the story under the panel no longer plays on.
    engine::CreateImage(engine, "Shade", panel, {0, 0, 1920, 1080})->color = kPanelShade;
    addLabel(engine, "Title", engine::CreateUIObjectAt(engine, "TitleArea", panel, kPanelTitleRect),
             "Chapter Complete", 72);

    engine::GameObject* list = engine::CreateUIObjectAt(engine, "Rewards", panel, kRewardListRect);
    rewardList = list->AddComponent<CompleteChapterRewardList>();
    engine::Engine* eng = &engine;
    rewardList->rewardItemTemplate = engine::Template<CompleteChapterRewardItem>(
        [eng](engine::GameObject* parent) { return buildRewardLine(*eng, parent); });
    effects->RewardList = rewardList;

    engine::Button* next =
        buildControl(engine, "Continue", panel, kContinueRect, kContinueColor, "Continue", 40);
    completePanel = panel->AddComponent<ChapterCompletePanel>();
    completePanel->group = group;
    completePanel->continueButton = next;
    // A script played on its own has no chapter to complete; Continue just puts the panel away.
    engine::Handle<engine::GameObject> shown(panel);
    next->onClick.Add([shown] {
        if (Story* s = Story::Instance(); s && s->CurrentBookStatus())
            s->CompleteChapter();
        else if (engine::GameObject* p = shown.Get())
            p->SetActive(false);
    });
    effects->CompleteChapterObject = panel;
}
