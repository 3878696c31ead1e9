/*
 * Subscribes to the button's clicks on enable and unsubscribes on disable, playing the clip in
 * between. A button set in the scene takes precedence over the one on the object.
 */
#include "game/menu/ButtonOnClickSFX.h"

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "game/stage/SoundManager.h"

void ButtonOnClickSFX::OnEnable() {
    if (!button)
        button = gameObject()->GetComponent<engine::Button>();
    engine::Button* b = button.Get();
    if (!b)
        return;
    engine::Handle<ButtonOnClickSFX> self(this);
    clickListener = b->onClick.Add([self] {
        ButtonOnClickSFX* component = self.Get();
        if (!component)
            return;
        // The sound service is looked up at each click, so it may appear after this component is
        // enabled; without it the click is silent.
        if (SoundManager* sound = SoundManager::Instance())
            sound->PlaySFX(component->sfx);
    });
    subscribed = button;
}

void ButtonOnClickSFX::OnDisable() {
    // The button it subscribed to, even if the scene swapped the field meanwhile.
    if (engine::Button* b = subscribed.Get(); b && clickListener)
        b->onClick.Remove(clickListener);
    clickListener = 0;
    subscribed.Reset();
}
