#pragma once
// Switches between the backgrounds of the chapter packs: the new one fades in over the old one, which
// drops behind and vanishes a moment later, so that no frame shows neither.

#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Image;
}

class ChapterPackBG : public engine::Component {
public:
    static constexpr float FadeInSeconds = 0.1f;
    static constexpr float VanishDelaySeconds = 0.2f;

    std::vector<engine::Handle<engine::Image>> BGs;

    // Nothing for an index outside BGs.
    void SetActive(int index);
    engine::Image* ActiveBG() const { return activeBG.Get(); }

private:
    engine::Handle<engine::Image> activeBG;
};
