#pragma once
// A simple 2D particle system: particles leave the emitter in a cone at a random speed, fall under
// gravity, and fade over a fixed lifetime. It emits bursts on demand and a steady rate while playing.
// Storage is reserved once for maxParticles and never grows past it; what does not fit is dropped.
// Random draws come from the emitter's own seeded generator, so a run replays exactly. It does not draw.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class ParticleSpace {
    World,  // particles stay where they were emitted when the emitter moves
    Local,  // particles move with the emitter; positions are relative to it
};

struct Particle {
    Vec3 position;  // in the emitter's simulation space
    Vec3 velocity;  // units per second, in the same space
    float age = 0;  // seconds
    float lifetime = 1;
    float size = 0;
    Color color;  // the current colour, fade applied
};

class ParticleEmitter : public Component {
public:
    float lifetimeSeconds = 1;
    // Units per second, drawn uniformly between the two.
    float startSpeedMin = 1;
    float startSpeedMax = 1;
    // The middle of the cone in degrees, counter-clockwise from +x (90 is up), turned with the emitter.
    float directionDegrees = 90;
    // The full width of the cone; 360 sends particles every way.
    float spreadDegrees = 0;
    float startSize = 0.1f;
    // The tint moves from the start colour to the end colour over a particle's life.
    Color startColor = Color::White();
    Color endColor = Color::White();
    // On top of the tint, the alpha falls linearly to 0 at the end of the life.
    bool fadeOut = true;
    // Units per second squared, in the simulation space.
    Vec3 gravity;
    int maxParticles = 100;
    float emissionRatePerSecond = 10;
    // A play that does not loop emits for durationSeconds and then stops by itself.
    bool loop = true;
    float durationSeconds = 1;
    bool playOnStart = false;
    ParticleSpace space = ParticleSpace::World;

    // Emits up to `count` particles now, as many as fit; returns how many.
    int Emit(int count);
    // Starts the steady emission from the beginning of its duration.
    void Play();
    // Stops the steady emission; the particles already out live on.
    void Stop();
    // Removes every particle at once.
    void Clear();
    bool IsPlaying() const { return playing; }
    // Playing or with particles still out.
    bool IsAlive() const { return playing || !particles.empty(); }

    // Restarts the generator, so that what follows replays the same for the same seed.
    void SetSeed(std::uint32_t seed);
    std::uint32_t Seed() const { return seed; }

    // The live particles, oldest first.
    const std::vector<Particle>& Particles() const { return particles; }
    std::size_t Capacity() const { return particles.capacity(); }
    Vec3 WorldPositionOf(const Particle& particle) const;

protected:
    void Start() override;
    void Update() override;

private:
    // Reserves maxParticles once (again only when it grows) and drops particles past a lowered maximum.
    void fitStorage();
    void emitOne();
    float unitRandom();

    std::vector<Particle> particles;
    std::mt19937 random{1};
    std::uint32_t seed = 1;
    double playedSeconds = 0;
    double emissionDebt = 0;  // fractional particles owed by the steady rate
    bool playing = false;
};

}  // namespace engine
