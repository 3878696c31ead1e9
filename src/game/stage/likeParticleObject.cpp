#include "game/stage/likeParticleObject.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"

void likeParticleObject::OnEnable() {
    engine::Handle<engine::GameObject> self = gameObject();
    engine()
        .Tweens()
        .DelayedCall(
            LifetimeSeconds,
            [self] {
                if (engine::GameObject* object = self.Get())
                    object->engine().Destroy(object);
            },
            true)
        // On the component, not the object: whoever moves the effect and kills its moves keeps this.
        .SetTarget(this);
}
