#include "game/menu/BannerContent.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"

void BannerContent::Start() {
    takeStartingPosition();
}

void BannerContent::takeStartingPosition() {
    // The carousel may place a content before the content's own first frame; either way the place it
    // was built at is the one its height and depth keep.
    if (hasStartingPosition)
        return;
    vec3Pos = engine::RectTransform::LocalPositionOf(*gameObject());
    hasStartingPosition = true;
}

engine::Color BannerContent::applyLook(float, float alpha) {
    return {tint.r, tint.g, tint.b, tint.a * alpha};
}

void BannerContent::updatePosition(float pos) {
    if (!std::isfinite(pos)) {
        engine::Log::Warning("Carousel position of '" + gameObject()->Name() + "' is not a number; ignored");
        return;
    }
    if (pos > 1)
        pos -= 2 * std::ceil((pos - 1) / 2);
    else if (pos < -1)
        pos += 2 * std::ceil((-1 - pos) / 2);
    position = pos;
    takeStartingPosition();

    const float x = pos > 0 ? pos * rightoff : pos * leftoff;
    const float alpha = std::clamp((1 - std::abs(pos)) * 3, 0.0f, 1.0f);
    color = applyLook(pos, alpha);
    engine::RectTransform::SetLocalPositionOf(*gameObject(), {x, vec3Pos.y, vec3Pos.z});
}
