/*
 * Exercises small behaviours attached to stage objects: camera sway, the sparkle at a touch, a
 * timed like effect and the reward list. A harness stepping 60 frames a second drives them, so
 * positions and lifetimes can be worked out to the frame. A base fixture supplies the engine and,
 * on request, a main camera. The touch and reward fixtures build their objects in member
 * initialisers, so the order of declaration is part of the setup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/stage/Camera.h"
#include "engine/stage/ParticleEmitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/stage/CameraBreathShake.h"
#include "game/stage/CameraEffectManager.h"
#include "game/stage/CompleteChapterRewardItem.h"
#include "game/stage/CompleteChapterRewardList.h"
#include "game/stage/TouchParticle.h"
#include "game/stage/likeParticleObject.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

class StageEffectObjectsTest : public ::testing::Test {
protected:
    engine::Harness h{1.0 / 60.0};
    engine::Engine& eng = h.engine();

    engine::Camera* makeCamera(Vec3 position) {
        GameObject* object = eng.CreateObject("Main Camera");
        object->transform.localPosition = position;
        auto* camera = object->AddComponent<engine::Camera>();
        camera->isMain = true;
        return camera;
    }
};

TEST_F(StageEffectObjectsTest, BreathingSwayRidesOnWhateverElseMovesTheRig) {
    GameObject* rig = eng.CreateObject("CameraRig");
    rig->transform.localPosition = {2, 3, -10};
    auto* sway = rig->AddComponent<CameraBreathShake>();
    auto* effects = eng.CreateObject("CameraEffectManager")->AddComponent<CameraEffectManager>();
    effects->breathShake = sway;

    h.StepFor(1);
    EXPECT_NEAR(sway->Timer(), 1.0, 1e-9);
    // With the default settings the sway adds the sine of its timer to y: after 1 s that is 3 +
    // sin(1) ≈ 3.84, while x is left alone.
    EXPECT_NEAR(rig->WorldPosition().y, 3 + std::sin(1.0f), 1e-5f);
    EXPECT_EQ(rig->WorldPosition().x, 2);

    // Moved from outside: the sway goes on swinging from the new place, without adding its swing again.
    rig->transform.localPosition.x = 5;
    const Vec3 moved = rig->WorldPosition();
    const float swingBefore = std::sin(static_cast<float>(sway->Timer()));
    h.Step();
    EXPECT_EQ(rig->WorldPosition().x, 5);
    // Only the change in the swing is added each frame. Adding the whole offset to the current
    // position would pile it up frame after frame, so the old swing is taken out of the sum.
    EXPECT_NEAR(rig->WorldPosition().y, moved.y + std::sin(static_cast<float>(sway->Timer())) - swingBefore,
                1e-5f);

    // Stopping leaves the rig where the swing had taken it. Starting again sets the timer to 0 and
    // swings about that place, so the first frame brings no jump.
    effects->BreakShake(false);
    const Vec3 stopped = rig->WorldPosition();
    h.StepFor(1);
    EXPECT_EQ(rig->WorldPosition(), stopped);
    effects->BreakShake(true);
    EXPECT_EQ(sway->Timer(), 0);
    h.Step();
    EXPECT_NEAR(rig->WorldPosition().y, stopped.y + std::sin(static_cast<float>(h.dt)), 1e-5f);
}

// A camera tween wins over the sway while it runs; when it ends the sway must not jump back in.
TEST_F(StageEffectObjectsTest, BreathingSwayCarriesOnSmoothlyWhenACameraTweenEnds) {
    engine::Camera* camera = makeCamera({0, 0, -10});
    auto* sway = camera->gameObject()->AddComponent<CameraBreathShake>();
    sway->amount = {0, 0.12f, 0};
    auto* effects = eng.CreateObject("CameraEffectManager")->AddComponent<CameraEffectManager>();
    effects->breathShake = sway;
    h.StepFor(1.2);  // well into the swing: sin(1.2) × 0.12 ≈ 0.11
    effects->MoveCamera({2, 0, 0}, 0, 0.5f);
    float previousY = camera->gameObject()->WorldPosition().y;
    float largestStep = 0;
    // Ninety frames cover the tween's 30 and a full second beyond. If the sway put back its whole
    // offset when the tween let go, one step would be about 0.11, some fifty times the limit
    // below.
    for (int frame = 0; frame < 90; ++frame) {
        h.Step();
        const float y = camera->gameObject()->WorldPosition().y;
        // From shortly before the tween's end, when its own motion has all but stopped.
        if (frame >= 26)
            largestStep = std::max(largestStep, std::abs(y - previousY));
        previousY = y;
    }
    // The sway's own speed is at most 0.12 units a second: 0.002 a frame.
    EXPECT_LT(largestStep, 0.0021f);
    EXPECT_NEAR(camera->gameObject()->WorldPosition().x, 2, 1e-5f);
}

class TouchParticleTest : public StageEffectObjectsTest {
protected:
    engine::InputDispatcher& input = eng.Input();
    GameObject* canvas = engine::CreateCanvas(eng, "Canvas");
    engine::Camera* camera = makeCamera({2, 1, -10});
    GameObject* sparkleObject = eng.CreateObject("TouchParticle");
    engine::ParticleEmitter* emitter = sparkleObject->AddComponent<engine::ParticleEmitter>();
    // Nothing here links the two components: TouchParticle is expected to find the emitter on its
    // own object.
    TouchParticle* sparkle = sparkleObject->AddComponent<TouchParticle>();

    std::size_t particles() const { return emitter->Particles().size(); }
    void tap(Vec2 canvasPoint, int pointerId = 0) {
        input.QueuePointerDown(canvasPoint, pointerId);
        input.QueuePointerUp(canvasPoint, pointerId);
        h.Step();
    }
};

TEST_F(TouchParticleTest, EachPrimaryTapMovesTheSparkleThereAndEmitsABurst) {
    EXPECT_EQ(sparkle->emitter.Get(), emitter);
    tap({960, 540});
    EXPECT_EQ(sparkleObject->WorldPosition(), (Vec3{2, 1, 0}));
    EXPECT_EQ(particles(), 3u);

    // Lower left corner: the view is 5.4 units high each side and 9.6 wide.
    sparkle->EmitAmount = 5;
    tap({0, 0});
    // From the centre, 540 canvas units make 5.4 world units, so the scale is 100 to one. The
    // corner therefore lies 960 / 100 = 9.6 to the left of the camera's x of 2.
    const Vec3 corner = sparkleObject->WorldPosition();
    EXPECT_NEAR(corner.x, 2 - 9.6f, 1e-4f);
    EXPECT_NEAR(corner.y, 1 - 5.4f, 1e-4f);
    EXPECT_EQ(particles(), 8u);

    // Presses on UI count; a second finger does not.
    engine::CreateButton(eng, "Button", canvas, {100, 100, 200, 100});
    tap({150, 150});
    EXPECT_EQ(particles(), 13u);
    // Pointer 0 stays down, which makes pointer 1 a second finger. The count rises by 5 for this
    // press alone, from 13 to 18, and the sparkle stays at the centre instead of moving to {500,
    // 500}.
    input.QueuePointerDown({960, 540}, 0);
    h.Step();
    tap({500, 500}, 1);
    EXPECT_EQ(particles(), 18u);
    EXPECT_EQ(sparkleObject->WorldPosition(), (Vec3{2, 1, 0}));
}

TEST_F(TouchParticleTest, SparkleSurvivesSceneChangesAndNeedsACameraToShow) {
    // Replacing the scenes takes the fixture's camera away, while the sparkle lives on in the
    // persistent scene. Without a main camera to place the tap in the world, nothing is emitted.
    eng.ReplaceScenes("MainMenu");
    h.Step();
    ASSERT_EQ(engine::Camera::Main(), nullptr);
    EXPECT_EQ(sparkleObject->GetScene(), eng.PersistentScene());
    tap({960, 540});
    EXPECT_EQ(particles(), 0u);

    makeCamera({-4, 0, -10});
    tap({960, 540});
    EXPECT_EQ(sparkleObject->WorldPosition(), (Vec3{-4, 0, 0}));
    EXPECT_EQ(particles(), 3u);
}

TEST_F(StageEffectObjectsTest, LikeEffectGoesThreeRealSecondsAfterItShowsWhateverTheTimeScale) {
    for (double scale : {1.0, 0.25, 0.0}) {
        SCOPED_TRACE(scale);
        eng.SetTimeScale(scale);
        engine::Template<likeParticleObject> like([this](GameObject* parent) {
            GameObject* object = eng.CreateObject("Like", parent);
            // Kept inactive until the Particle field is set, so that whatever runs on activation
            // finds it filled.
            object->SetActive(false);
            auto* effect = object->AddComponent<likeParticleObject>();
            effect->Particle = object->AddComponent<engine::ParticleEmitter>();
            object->SetActive(true);
            return effect;
        });
        engine::Handle<GameObject> shown = like.Instantiate()->gameObject();
        // One frame short of 3 s the object must still exist, and the next frame must remove it,
        // which turns the handle false. At scale 0 this can pass only if the effect counts
        // unscaled time.
        h.StepFor(3 - h.dt);
        EXPECT_TRUE(shown);
        h.Step();
        EXPECT_FALSE(shown);
    }
}

class RewardListTest : public StageEffectObjectsTest {
protected:
    GameObject* canvas = engine::CreateCanvas(eng, "Canvas");
    // Must come after canvas, which makeList() uses as the parent; with the two swapped it would
    // read a pointer not yet initialised.
    CompleteChapterRewardList* list = makeList();

    // A line as the scene's template builds it: configured while inactive, then switched on.
    CompleteChapterRewardItem* buildLine(GameObject* parent) {
        GameObject* root = engine::CreateUIObject(eng, "RewardLine", parent, Vec2{600, 50});
        root->SetActive(false);
        GameObject* content = engine::CreateUIObject(eng, "Content", root);
        auto* label = engine::CreateUIObject(eng, "Label", content)->AddComponent<engine::RichTextLabel>();
        auto* line = root->AddComponent<CompleteChapterRewardItem>();
        line->content = content->GetComponent<engine::RectTransform>();
        line->label = label;
        root->SetActive(true);
        return line;
    }
    CompleteChapterRewardList* makeList() {
        GameObject* object = engine::CreateUIObject(eng, "RewardList", canvas, Vec2{600, 400});
        // Left inactive so that a test can add rewards before the first show, which is when the
        // lines are built.
        object->SetActive(false);
        auto* made = object->AddComponent<CompleteChapterRewardList>();
        made->rewardItemTemplate = engine::Template<CompleteChapterRewardItem>(
            [this](GameObject* parent) { return buildLine(parent); });
        return made;
    }

    struct Line {
        std::string text;
        float y;
        float contentX;
    };
    // The lines on screen from the top down.
    std::vector<Line> shown() const {
        std::vector<Line> out;
        for (const auto& item : list->ActiveItems()) {
            // The handle may have gone empty, or the line may still be listed while its
            // destruction is queued; neither counts as shown.
            CompleteChapterRewardItem* line = item.Get();
            if (!line || line->gameObject()->IsDestroyQueued())
                continue;
            out.push_back({line->label->Text(),
                           line->gameObject()->GetComponent<engine::RectTransform>()->anchoredPosition.y,
                           line->content->anchoredPosition.x});
        }
        std::sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.y > b.y; });
        return out;
    }
};

TEST_F(RewardListTest, RewardsShowTopDownInOrderAndSlideInOneAfterAnother) {
    for (const char* reward : {"A", "B", "C"})
        list->AddReward(reward);
    list->gameObject()->SetActive(true);
    std::vector<Line> lines = shown();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "A");
    EXPECT_EQ(lines[1].text, "B");
    EXPECT_EQ(lines[2].text, "C");
    for (const Line& line : lines)
        EXPECT_EQ(line.contentX, 800);

    // Each line starts 0.15 s after the one above and takes 0.35 s.
    h.StepFor(0.15);
    lines = shown();
    EXPECT_LT(lines[0].contentX, 800);
    EXPECT_EQ(lines[1].contentX, 800);
    h.StepFor(0.15);
    lines = shown();
    EXPECT_LT(lines[1].contentX, 800);
    EXPECT_EQ(lines[2].contentX, 800);
    // The total is now 0.8 s, past the end of the last line, which starts at 0.3 s and finishes at
    // 0.65 s. Each line comes to rest 25 units further right than the one above.
    h.StepFor(0.5);
    lines = shown();
    EXPECT_EQ(lines[0].contentX, 0);
    EXPECT_EQ(lines[1].contentX, 25);
    EXPECT_EQ(lines[2].contentX, 50);
}

TEST_F(RewardListTest, HidingDestroysTheLinesButKeepsTheRewardsForTheNextShow) {
    list->AddReward("A");
    list->gameObject()->SetActive(true);
    list->gameObject()->SetActive(false);
    h.Step();
    EXPECT_TRUE(list->ActiveItems().empty());
    EXPECT_EQ(list->gameObject()->ChildCount(), 0u);

    list->AddReward("B");
    list->gameObject()->SetActive(true);
    EXPECT_EQ(list->Rewards(), (std::vector<std::string>{"A", "B"}));
    // Two children mean one line each for A, kept from the first show, and B, with nothing left
    // over from the lines destroyed earlier.
    EXPECT_EQ(list->gameObject()->ChildCount(), 2u);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text, "A");
    EXPECT_EQ(shown()[0].contentX, 800);  // slides in afresh
}

}  // namespace
