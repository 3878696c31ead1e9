#pragma once
// The short-lived like effect shown over a character who gains affinity: a score label and a particle
// burst that the caller fills in. Each time it becomes active it destroys its own object after
// LifetimeSeconds of real time, so a slowed or paused game does not keep it on screen.

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/stage/ParticleEmitter.h"
#include "engine/ui/RichTextLabel.h"

class likeParticleObject : public engine::Component {
public:
    engine::Handle<engine::RichTextLabel> ScoreLabel;
    engine::Handle<engine::ParticleEmitter> Particle;
    float LifetimeSeconds = 3;

protected:
    void OnEnable() override;
};
