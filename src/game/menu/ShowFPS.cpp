#include "game/menu/ShowFPS.h"

#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/RichTextLabel.h"

void ShowFPS::Update() {
    deltaTime += (static_cast<float>(engine().unscaledDeltaTime()) - deltaTime) * 0.1f;
    engine::RichTextLabel* label = fpsText.Get();
    // A frame that took no time has no rate to show.
    if (!label || !(deltaTime > 0))
        return;
    const long long rate = static_cast<long long>(std::ceil(1 / deltaTime));
    // The label lays its text out again on every change; most frames show the same number.
    if (rate != shown) {
        shown = rate;
        label->SetText(std::to_string(rate));
    }
}
