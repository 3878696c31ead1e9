#pragma once
// A fresh story scene set up the way the story screen sets up its stage: a main camera at its home
// position, the background and camera managers with their overlays, effect objects and an animator on
// the camera, a DialogueSystem as the host, and a transcript of the managers' events. Scripts are
// loaded from JSON and played or fast-forwarded through the DialogueSystem.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/Tween.h"
#include "engine/stage/Animator.h"
#include "engine/stage/Camera.h"
#include "engine/stage/SpriteRenderer.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIBuilders.h"
#include "game/stage/CameraEffectManager.h"
#include "game/stage/VNBackgroundManager.h"
#include "game/story/DialogueSystem.h"
#include "game/story/StoryTestSupport.h"

namespace stage_testing {

using engine::Color;
using engine::GameObject;
using engine::Vec3;

inline std::string Fmt(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

inline std::string Fmt(Vec3 v) {
    return "(" + Fmt(v.x) + ", " + Fmt(v.y) + ", " + Fmt(v.z) + ")";
}

class StageEffectsScene : public ::testing::Test {
protected:
    engine::Harness h{1.0 / 60.0};
    engine::Engine& eng = h.engine();
    DialogueSystem* system = eng.CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    engine::Camera* camera = makeCamera();
    GameObject* cameraObject = camera->gameObject();
    VNBackgroundManager* backgrounds = makeBackgrounds();
    GameObject* canvas = engine::CreateCanvas(eng, "Canvas");
    CameraEffectManager* effects = makeEffects();
    std::unique_ptr<DialogueScript> script;
    // One line per manager event, in order.
    std::vector<std::string> transcript;

    StageEffectsScene() {
        backgrounds->BackgroundChanged.Add([this](const std::string& p) { note("background '" + p + "'"); });
        effects->CameraMoved.Add([this](const Vec3& at, float size, float duration) {
            note("camera " + Fmt(at) + " size " + Fmt(size) + " over " + Fmt(duration));
        });
        effects->CameraReset.Add([this](float duration) { note("reset over " + Fmt(duration)); });
        effects->CameraAnimationChanged.Add(
            [this](const std::string& clip) { note("animation '" + clip + "'"); });
        effects->DimChanged.Add([this](float amount, const Color&, float duration) {
            note("dim " + Fmt(amount) + " over " + Fmt(duration));
        });
        effects->EffectStarted.Add([this](ParticleType type, bool enable) {
            note(std::string("effect ") + ParticleTypeName(type) + (enable ? " on" : " off"));
        });
    }

    void note(const std::string& line) { transcript.push_back(line); }

    // Loads rows given as {rowID, commandsJson} into the DialogueSystem.
    void load(const std::vector<std::pair<int, std::string>>& rows) {
        script = ParseScript(ScriptJson(rows));
        ASSERT_TRUE(script);
        system->LoadScript(script.get());
    }
    // Plays the loaded row at a position, with the DialogueSystem as the host.
    void execute(int position) {
        ASSERT_TRUE(script && script->Item(position));
        script->Item(position)->Execute(*system);
    }
    // Loads one row and plays it.
    void play(const std::string& commandsJson) {
        load({{1, commandsJson}});
        execute(0);
    }

    engine::Image* overlay() const { return effects->blackOverlay.Get(); }
    bool overlayShown() const { return overlay()->gameObject()->ActiveSelf(); }
    engine::Vec3 cameraPosition() const { return cameraObject->WorldPosition(); }

private:
    engine::Camera* makeCamera() {
        GameObject* object = eng.CreateObject("Main Camera");
        object->transform.localPosition = {0, 0, -10};
        auto* made = object->AddComponent<engine::Camera>();
        made->isMain = true;
        return made;
    }

    VNBackgroundManager* makeBackgrounds() {
        GameObject* object = eng.CreateObject("Background");
        object->AddComponent<engine::SpriteRenderer>();
        return object->AddComponent<VNBackgroundManager>();
    }

    CameraEffectManager* makeEffects() {
        auto* made = eng.CreateObject("CameraEffectManager")->AddComponent<CameraEffectManager>();
        engine::Image* black = engine::CreateImage(eng, "BlackOverlay", canvas, {0, 0, 1920, 1080});
        black->color = Color::Clear();
        black->gameObject()->SetActive(false);
        made->blackOverlay = black;
        GameObject* pink = engine::CreateUIObject(eng, "PinkOverlay", canvas);
        auto* group = pink->AddComponent<engine::FadeGroup>();
        group->alpha = 0;
        made->PinkParticle = group;
        GameObject* intro = eng.CreateObject("CharacterIntro");
        intro->SetActive(false);
        made->CharacterIntroObject = intro;
        GameObject* complete = eng.CreateObject("CompleteChapter");
        complete->SetActive(false);
        made->CompleteChapterObject = complete;
        made->animator = cameraObject->AddComponent<engine::Animator>();
        return made;
    }
};

}  // namespace stage_testing
