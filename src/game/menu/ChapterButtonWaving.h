#pragma once
// A parallax shift of a chapter button's picture as the chapter list scrolls: the moved child slides
// by a fraction of how far the button sits from its reference place in the scrolled list.

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class RectTransform;
}

class ChapterButtonWaving : public engine::Component {
public:
    // Scene configuration: the child that moves, the fraction of the shift, and where the shift is 0.
    engine::Handle<engine::GameObject> contentTransform;
    float Wave = 0.1f;
    float xOffset = 0;
    float xRefPosition = 224;
    // The scrolled rectangle; the parent's when the scene sets none.
    engine::Handle<engine::RectTransform> scrollRect;

protected:
    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    engine::Handle<engine::RectTransform> rectangle;
    float waveRefPos = 0;
};
