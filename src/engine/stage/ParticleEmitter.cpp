#include "engine/stage/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;

Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0)
        return v;
    float c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

// Uniform in [0, 1) straight from the raw generator: the standard distributions differ between library
// implementations, and effects must replay the same everywhere.
float ParticleEmitter::unitRandom() {
    return static_cast<float>(random() >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::SetSeed(std::uint32_t value) {
    seed = value;
    random.seed(value);
}

void ParticleEmitter::fitStorage() {
    auto wanted = static_cast<std::size_t>(std::max(maxParticles, 0));
    if (particles.capacity() < wanted)
        particles.reserve(wanted);
    if (particles.size() > wanted)
        particles.resize(wanted);
}

int ParticleEmitter::Emit(int count) {
    fitStorage();
    auto room = static_cast<int>(static_cast<std::size_t>(std::max(maxParticles, 0)) - particles.size());
    int n = std::clamp(count, 0, room);
    for (int i = 0; i < n; ++i)
        emitOne();
    return n;
}

void ParticleEmitter::emitOne() {
    GameObject* object = gameObject();
    float speed = Lerp(startSpeedMin, startSpeedMax, unitRandom());
    float angle = directionDegrees + (unitRandom() - 0.5f) * spreadDegrees;
    Vec3 velocity{std::cos(angle * kDegrees) * speed, std::sin(angle * kDegrees) * speed, 0};

    Particle p;
    if (space == ParticleSpace::World) {
        p.position = object->WorldPosition();
        p.velocity = rotateZ(velocity, object->worldRotationZ());
    } else {
        p.velocity = velocity;
    }
    p.lifetime = lifetimeSeconds;
    p.size = startSize;
    p.color = startColor;
    particles.push_back(p);
}

void ParticleEmitter::Play() {
    playing = true;
    playedSeconds = 0;
    emissionDebt = 0;
}

void ParticleEmitter::Stop() {
    playing = false;
    emissionDebt = 0;
}

void ParticleEmitter::Clear() {
    particles.clear();
    emissionDebt = 0;
}

Vec3 ParticleEmitter::WorldPositionOf(const Particle& particle) const {
    if (space == ParticleSpace::World)
        return particle.position;
    const GameObject* object = gameObject();
    return object->WorldPosition() +
           rotateZ(particle.position.Scale(object->WorldScale()), object->worldRotationZ());
}

void ParticleEmitter::Start() {
    fitStorage();
    if (playOnStart)
        Play();
}

void ParticleEmitter::Update() {
    fitStorage();
    const double frameSeconds = engine().deltaTime();
    if (frameSeconds <= 0)
        return;
    const auto dt = static_cast<float>(frameSeconds);

    // Compacts in place, so the survivors keep their order and nothing is allocated.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < particles.size(); ++i) {
        Particle p = particles[i];
        p.age += dt;
        // Fixed steps sum to a hair below a round lifetime; the slack ends the particle on the frame
        // that reaches it.
        if (p.age + 1e-5f >= p.lifetime)
            continue;
        p.position = p.position + p.velocity * dt;
        p.velocity = p.velocity + gravity * dt;
        float t = Clamp01(p.age / p.lifetime);
        p.color = Lerp(startColor, endColor, t);
        if (fadeOut)
            p.color.a *= 1 - t;
        particles[kept++] = p;
    }
    particles.resize(kept);

    if (!playing)
        return;
    double emitting = frameSeconds;
    if (!loop) {
        emitting = std::min(frameSeconds, std::max(0.0, durationSeconds - playedSeconds));
        playedSeconds += frameSeconds;
    }
    emissionDebt += emitting * std::max(emissionRatePerSecond, 0.0f);
    auto due = static_cast<int>(std::floor(emissionDebt + 1e-6));
    emissionDebt = std::max(0.0, emissionDebt - due);
    Emit(due);
    // Fixed steps sum to a hair below a round duration; the slack ends the play on the frame that reaches it.
    if (!loop && playedSeconds + 1e-6 >= durationSeconds)
        playing = false;
}

}  // namespace engine
