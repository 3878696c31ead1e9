/*
 * Steps a particle emitter at 1/60 s and compares its particles with values worked out by hand.
 * Particles come from two sources, a burst that returns how many it made and steady emission while
 * playing, and both share one fixed-capacity buffer. Each step ages and moves the particles and
 * removes those whose lifetime is over. Other tests cover replay from a seed and the difference
 * between particles held in world space and in the emitter's own space.
 */
#include "engine/stage/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"

namespace engine {
namespace {

class ParticleEmitterTest : public ::testing::Test {
protected:
    Harness harness{1.0 / 60.0};
    Engine& engine = harness.engine();

    ParticleEmitter* makeEmitter(Vec3 position = {}) {
        GameObject* object = engine.CreateObject("Emitter");
        object->transform.localPosition = position;
        return object->AddComponent<ParticleEmitter>();
    }
};

TEST_F(ParticleEmitterTest, ABurstFliesFallsFadesAndDiesOnTheFrameItsLifetimeEnds) {
    ParticleEmitter* emitter = makeEmitter({1, 2, 0});
    emitter->lifetimeSeconds = 1;
    // Equal minimum and maximum take the randomness out of the speed, so the path can be
    // predicted.
    emitter->startSpeedMin = emitter->startSpeedMax = 3;
    emitter->directionDegrees = 0;
    emitter->gravity = {0, -6, 0};
    emitter->startColor = {1, 0, 0, 1};
    emitter->endColor = {0, 0, 1, 1};
    EXPECT_EQ(emitter->Emit(4), 4);
    EXPECT_TRUE(emitter->IsAlive());
    // A burst works without playing: the emitter counts as alive because it has particles, not
    // because it is emitting.
    EXPECT_FALSE(emitter->IsPlaying());

    const float dt = 1.0f / 60;
    // A lifetime of 1 s is 60 frames, so the particles must last through frame 59 and be gone
    // after the step that follows the loop.
    for (int frame = 1; frame <= 59; ++frame) {
        harness.Step();
        ASSERT_EQ(emitter->Particles().size(), 4u) << "frame " << frame;
        const Particle& p = emitter->Particles().front();
        // Position moves by the velocity before gravity changes it: y falls by g dt² k(k-1)/2.
        EXPECT_NEAR(p.position.x, 1 + 3 * dt * frame, 1e-4f);
        // At frame 3, k(k-1)/2 is 3, so y is 2 - 6 × 3 / 3600 = 1.995. At frame 1 it is 0 and the
        // particle has not dropped yet.
        EXPECT_NEAR(p.position.y, 2 - 6 * dt * dt * frame * (frame - 1) / 2, 1e-4f);
        float t = frame / 60.0f;
        EXPECT_NEAR(p.color.r, 1 - t, 1e-4f);
        EXPECT_NEAR(p.color.b, t, 1e-4f);
        // Both colours have an alpha of 1, so what remains is the fade alone.
        EXPECT_NEAR(p.color.a, (1 - t) * 1, 1e-4f);
    }
    harness.Step();
    EXPECT_TRUE(emitter->Particles().empty());
    EXPECT_FALSE(emitter->IsAlive());

    // Without the fade, the alpha is the tint's.
    emitter->fadeOut = false;
    emitter->Emit(1);
    // Thirty frames are half the lifetime, where a fading particle would be at 0.5.
    harness.Step(30);
    EXPECT_NEAR(emitter->Particles().front().color.a, 1, 1e-6f);
}

TEST_F(ParticleEmitterTest, SteadyEmissionFollowsTheRateAndAPlayThatDoesNotLoopEndsByItself) {
    ParticleEmitter* emitter = makeEmitter();
    // A lifetime far longer than the test means no particle dies, so the size equals the number
    // emitted.
    emitter->lifetimeSeconds = 100;
    emitter->emissionRatePerSecond = 10;
    emitter->Play();
    harness.StepFor(1);
    EXPECT_EQ(emitter->Particles().size(), 10u);
    // Stopping ends emission but leaves the existing particles to live on; clearing is what
    // removes them.
    emitter->Stop();
    harness.StepFor(1);
    EXPECT_EQ(emitter->Particles().size(), 10u);
    EXPECT_TRUE(emitter->IsAlive());
    emitter->Clear();
    EXPECT_FALSE(emitter->IsAlive());

    emitter->loop = false;
    emitter->durationSeconds = 0.5f;
    emitter->Play();
    // Half a second at 10 per second gives 5 particles, and the emitter then stops playing without
    // a call.
    harness.StepFor(0.5);
    EXPECT_FALSE(emitter->IsPlaying());
    EXPECT_EQ(emitter->Particles().size(), 5u);
    harness.StepFor(1);
    EXPECT_EQ(emitter->Particles().size(), 5u);

    // Paused time moves nothing.
    emitter->Play();
    float age = emitter->Particles().front().age;
    // The emitter is playing here, so unchanged size and age show that scaled time governs both
    // emission and ageing.
    engine.SetTimeScale(0);
    harness.Step(10);
    EXPECT_EQ(emitter->Particles().size(), 5u);
    EXPECT_EQ(emitter->Particles().front().age, age);
}

TEST_F(ParticleEmitterTest, StorageIsReservedOnceAndNeverGrowsPastTheMaximum) {
    ParticleEmitter* emitter = makeEmitter();
    emitter->maxParticles = 8;
    emitter->lifetimeSeconds = 0.25f;
    emitter->emissionRatePerSecond = 200;
    // The return value counts the particles actually created: 8 of the 20 fit, and the next
    // request finds no room.
    EXPECT_EQ(emitter->Emit(20), 8);
    EXPECT_EQ(emitter->Emit(1), 0);
    // Taken once the buffer exists. In the 120 frames below particles die after a quarter second
    // and are replaced many times over, and an unchanged address proves that nothing is
    // reallocated.
    const Particle* storage = emitter->Particles().data();
    emitter->Play();
    for (int i = 0; i < 120; ++i) {
        harness.Step();
        ASSERT_LE(emitter->Particles().size(), 8u);
        ASSERT_EQ(emitter->Capacity(), 8u);
        ASSERT_EQ(emitter->Particles().data(), storage);
    }
    EXPECT_EQ(emitter->Particles().size(), 8u);

    // A lowered maximum drops the newest particles at the next step.
    emitter->maxParticles = 3;
    emitter->Stop();
    harness.Step();
    // An upper bound and not an exact count, because particles may also reach the end of their
    // lifetime in this step.
    EXPECT_LE(emitter->Particles().size(), 3u);
}

TEST_F(ParticleEmitterTest, TheSameSeedReplaysTheSameParticles) {
    // Runs one emitter from a given seed and returns copies of the positions, which stay usable
    // after the emitter is destroyed. Speed and direction are both given a range so that the seed
    // has something to influence.
    auto run = [&](std::uint32_t seed) {
        ParticleEmitter* emitter = makeEmitter();
        emitter->SetSeed(seed);
        emitter->startSpeedMin = 1;
        emitter->startSpeedMax = 4;
        emitter->spreadDegrees = 360;
        emitter->gravity = {0, -2, 0};
        emitter->lifetimeSeconds = 10;
        emitter->Emit(3);
        emitter->Play();
        harness.Step(20);
        std::vector<Vec3> positions;
        for (const Particle& p : emitter->Particles())
            positions.push_back(p.position);
        engine.Destroy(emitter->gameObject());
        return positions;
    };
    std::vector<Vec3> first = run(7);
    // Three from the burst and three emitted during the 20 frames, a third of a second, at the
    // default rate.
    ASSERT_EQ(first.size(), 3u + 3u);
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(run(7), first);
    EXPECT_NE(run(8), first);
}

TEST_F(ParticleEmitterTest, WorldParticlesStayBehindAMovingEmitterAndLocalOnesComeAlong) {
    ParticleEmitter* world = makeEmitter({1, 0, 0});
    ParticleEmitter* local = makeEmitter({1, 0, 0});
    local->space = ParticleSpace::Local;
    for (ParticleEmitter* e : {world, local}) {
        e->startSpeedMin = e->startSpeedMax = 6;
        e->directionDegrees = 0;
        e->Emit(1);
        // The move comes after the burst, so the world particle was born at the old place while
        // the local one follows its object.
        e->gameObject()->transform.localPosition = {5, 5, 0};
    }
    local->gameObject()->transform.localScale = {2, 2, 1};
    harness.Step();
    // One frame at 6 units per second is 0.1 units, doubled by the local emitter's scale.
    Vec3 w = world->WorldPositionOf(world->Particles()[0]);
    Vec3 l = local->WorldPositionOf(local->Particles()[0]);
    EXPECT_NEAR(w.x, 1.1f, 1e-5f);
    EXPECT_EQ(w.y, 0);
    // The local particle sits at 5 + 0.1 × 2 = 5.2; the world one ignores the move and is at 1 +
    // 0.1.
    EXPECT_NEAR(l.x, 5.2f, 1e-5f);
    EXPECT_EQ(l.y, 5);
}

}  // namespace
}  // namespace engine
