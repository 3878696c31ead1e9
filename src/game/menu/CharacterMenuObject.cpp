/*
 * Derives scale and brightness from the place, applies them to the image if it still exists, and
 * returns the colour either way.
 */
#include "game/menu/CharacterMenuObject.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"

engine::Color CharacterMenuObject::applyLook(float pos, float alpha) {
    float scale = 1, brightness = 1;
    // At -0.2 the scale is 0.9 and the brightness about 0.62.
    if (pos < 0) {
        scale = 1 + pos * 0.5f;
        brightness = 0.4f + 0.6f * std::exp(-5 * std::abs(pos));
    }
    const engine::Color colour{tint.r * brightness, tint.g * brightness, tint.b * brightness, tint.a * alpha};
    if (engine::Image* picture = image.Get()) {
        picture->gameObject()->transform.localScale = {scale, scale, 1};
        picture->color = colour;
    }
    return colour;
}
