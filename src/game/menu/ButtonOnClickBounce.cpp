/*
 * Listens to the button's clicks while enabled and punches the object's scale on each one. The
 * first enable records the rest scale, which later enables and every click restore.
 */
#include "game/menu/ButtonOnClickBounce.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"

void ButtonOnClickBounce::OnEnable() {
    if (!tookScale) {
        button = gameObject()->GetComponent<engine::Button>();
        originalScale = gameObject()->transform.localScale;
        tookScale = true;
    } else {
        gameObject()->transform.localScale = originalScale;
    }
    if (engine::Button* b = button.Get()) {
        engine::Handle<ButtonOnClickBounce> self(this);
        clickListener = b->onClick.Add([self] {
            if (ButtonOnClickBounce* bounce = self.Get())
                bounce->onClick();
        });
    }
}

void ButtonOnClickBounce::OnDisable() {
    if (engine::Button* b = button.Get(); b && clickListener)
        b->onClick.Remove(clickListener);
    clickListener = 0;
}

void ButtonOnClickBounce::onClick() {
    engine::GameObject& object = *gameObject();
    // The running punch must stop before the scale is reset, or it would go on writing its own
    // values over the new punch.
    engine().Tweens().Kill(&object);
    object.transform.localScale = originalScale;
    engine().Tweens().PunchScale(object, power, duration, vibrato, elasticity);
}
