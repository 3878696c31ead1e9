#pragma once
// A picture element: a sprite by asset name, tinted by the graphic's colour, drawn partly by a fill
// amount. It holds the values a renderer needs; it neither loads the sprite nor draws.

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::string sprite;
    FillMethod fillMethod = FillMethod::None;

    float FillAmount() const { return fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount) { fillAmount = Clamp01(amount); }

private:
    float fillAmount = 1;
};

}  // namespace engine
