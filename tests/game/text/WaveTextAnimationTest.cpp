#include "game/text/WaveTextAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"

namespace {

using engine::CharacterInfo;
using engine::RichTextLabel;
using engine::Vec3;

// Sets a label's text from Update, as a reveal does in the middle of a frame.
class TextSetter : public engine::Component {
public:
    RichTextLabel* target = nullptr;
    std::string next;

protected:
    void Update() override {
        if (!next.empty())
            target->SetText(std::exchange(next, {}));
    }
};

class WaveTextAnimationTest : public ::testing::Test {
protected:
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    engine::GameObject* canvas = engine::CreateCanvas(eng, "Canvas");
    engine::GameObject* object = engine::CreateUIObject(eng, "Label", canvas, engine::Vec2{800, 200});
    RichTextLabel* label = object->AddComponent<RichTextLabel>();
    WaveTextAnimation* wave = object->AddComponent<WaveTextAnimation>();

    float ExpectedLift(int vertexIndex) const {
        const double phase =
            (eng.time() + static_cast<double>(wave->C) * vertexIndex) * wave->SpeedMultiplier;
        return std::clamp(static_cast<float>(std::sin(phase)) * wave->AmpMultiplier, 0.0f,
                          wave->AmpMultiplier);
    }

    // Checks every vertex drawn this frame against the rest layout: visible characters raised by the
    // wave's lift, blank ones untouched. Returns how many visible characters are at rest.
    int ExpectWaveOnRestLayout() {
        const engine::TextInfo& rest = label->GetTextInfo();
        const std::vector<engine::MeshInfo>& drawn = label->DrawMeshes();
        int resting = 0;
        for (const CharacterInfo& ci : rest.characterInfo) {
            const float lift = ci.isVisible ? ExpectedLift(ci.vertexIndex) : 0;
            resting += ci.isVisible && lift == 0;
            for (int k = 0; k < 4; ++k) {
                const Vec3 r = rest.meshInfo[ci.materialIndex].vertices[ci.vertexIndex + k];
                const Vec3 d = drawn[ci.materialIndex].vertices[ci.vertexIndex + k];
                if (!ci.isVisible) {
                    EXPECT_EQ(d, r);
                    continue;
                }
                EXPECT_NEAR(d.x, r.x, 1e-3f);
                EXPECT_NEAR(d.y, r.y + lift, 1e-3f);
                EXPECT_EQ(d.z, r.z);
            }
        }
        return resting;
    }
};

TEST_F(WaveTextAnimationTest, VisibleCharactersHopFromTheirRestPositionsAndNeverSinkBelowThem) {
    wave->AmpMultiplier = 6;
    wave->SpeedMultiplier = 3;
    wave->C = 0.25f;
    label->SetText("Wave <b>bold</b> and <i>lean</i>");
    int restingFrames = 0;
    for (int frame = 0; frame < 240; ++frame) {
        // Game time drives the wave, so a slower clock slows it.
        if (frame == 120)
            eng.SetTimeScale(0.5);
        harness.Step();
        SCOPED_TRACE(frame);
        restingFrames += ExpectWaveOnRestLayout() > 0;
    }
    // Some characters sat on their line in the lower half of the wave rather than below it.
    EXPECT_GT(restingFrames, 0);
}

TEST_F(WaveTextAnimationTest, AnEmptyLabelGetsNoUpload) {
    harness.Step();
    const auto version = label->MeshVersion();
    harness.Step(5);
    EXPECT_EQ(label->MeshVersion(), version);

    label->SetText("ab");
    harness.Step();
    EXPECT_NE(label->MeshVersion(), version);
    label->SetText("");
    harness.Step();
    const auto emptied = label->MeshVersion();
    harness.Step(5);
    EXPECT_EQ(label->MeshVersion(), emptied);
}

TEST_F(WaveTextAnimationTest, ANewTextIsWavedFromItsOwnRestPositions) {
    label->SetText("iii");
    harness.Step(10);
    // The same character count in wider glyphs: every quad moves, none of the buffers changes size.
    label->SetText("WWW");
    harness.Step();
    ExpectWaveOnRestLayout();

    // A text set inside a frame, before late update, is waved in that same frame.
    auto* setter = eng.CreateObject("Setter")->AddComponent<TextSetter>();
    setter->target = label;
    setter->next = "<size=72>big</size> text";
    harness.Step();
    ASSERT_EQ(label->Text(), "<size=72>big</size> text");
    ExpectWaveOnRestLayout();
}

TEST_F(WaveTextAnimationTest, ZeroAmplitudeKeepsTheTextStill) {
    wave->AmpMultiplier = 0;
    label->SetText("still text");
    for (int frame = 0; frame < 60; ++frame) {
        harness.Step();
        for (int m = 0; m < engine::TextMaterialCount; ++m)
            EXPECT_EQ(label->DrawMeshes()[m].vertices, label->GetTextInfo().meshInfo[m].vertices);
    }
}

TEST_F(WaveTextAnimationTest, ADestroyedAnimationStopsListeningForTextChanges) {
    harness.Step();
    EXPECT_TRUE(RichTextLabel::TextChanged().HasListeners());
    eng.Destroy(wave);
    harness.Step();
    EXPECT_FALSE(RichTextLabel::TextChanged().HasListeners());
    label->SetText("after");
    harness.Step();
    EXPECT_EQ(label->DrawMeshes()[0].vertices, label->GetTextInfo().meshInfo[0].vertices);
}

}  // namespace
