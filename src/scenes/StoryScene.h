#pragma once
// Builds the story scene in code: the camera over the stage, the story canvas with its tap area, the
// dialogue boxes and the playback widgets, and the services that live with the scene. The headless
// runner, the preview window and the game all play chapters in this same scene.

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/loading/SceneRegistry.h"
#include "scenes/StoryScreenBoxes.h"

class CameraBreathShake;
class CameraEffectManager;
class DialogueSystem;
class VNBackgroundManager;
class VNCharacterManager;
class TapIndicator;
class ScriptIDDisplay;
class AutoButton;
class ChapterCompletePanel;
class CompleteChapterRewardList;
class Story;
namespace engine {
class Animator;
class Button;
class Camera;
}  // namespace engine

struct StoryScene {
    engine::Scene* scene = nullptr;
    engine::Camera* camera = nullptr;
    engine::Animator* cameraAnimator = nullptr;
    CameraBreathShake* breathShake = nullptr;
    engine::GameObject* canvas = nullptr;
    DialogueSystem* dialogueSystem = nullptr;
    // The chapter run's driver, on the dialogue system's object.
    Story* story = nullptr;
    VNCharacterManager* characters = nullptr;
    VNBackgroundManager* backgrounds = nullptr;
    CameraEffectManager* effects = nullptr;
    StoryScreenBoxes boxes;
    // The full-screen area under the boxes: a click on it is a tap on the story.
    engine::Button* tapArea = nullptr;
    engine::Button* autoToggle = nullptr;
    TapIndicator* tapIndicator = nullptr;
    ScriptIDDisplay* scriptID = nullptr;
    engine::Button* menuButton = nullptr;
    engine::Button* dialogueToggle = nullptr;
    // The chapter-complete effect's object: the panel with the reward lines and Continue.
    ChapterCompletePanel* completePanel = nullptr;
    CompleteChapterRewardList* rewardList = nullptr;

    // Replaces the loaded scenes with a new "Story" scene. Figures (NAME.figure.json) and camera clips
    // (NAME.anim.json) are read from `contentFolder`.
    static StoryScene Build(engine::Engine& engine, const std::string& contentFolder = ".");
    // The same build in steps that fill in `into` as they run in the active scene, for a load that
    // spreads them over frames.
    static std::vector<engine::SceneBuildStep> BuildSteps(StoryScene& into, const std::string& contentFolder);
    // Registers the story scene with these steps; `built` (may be empty) hears of each build once its
    // steps have run, before the scene is switched in and its components start.
    static void Register(engine::SceneRegistry& registry, const std::string& contentFolder,
                         std::function<void(StoryScene&)> built = {});

private:
    void buildStage(engine::Engine& engine, const std::string& contentFolder);
    void buildStory(engine::Engine& engine);
    void buildWidgets(engine::Engine& engine, const std::string& contentFolder);
    void buildChapterControls(engine::Engine& engine);
    void buildCompletePanel(engine::Engine& engine);
};
