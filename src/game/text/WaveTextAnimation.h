#pragma once
// Makes the characters of the rich-text label on the same object hop in a travelling wave: each frame
// every visible character is lifted by the upper half of a sine of game time, phase-shifted along the
// text, and rests on its line for the other half. It moves only the label's drawn vertices, never its
// text or layout, and picks up new rest positions when the text changes.

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class RichTextLabel;
struct TextInfo;
}  // namespace engine

class WaveTextAnimation : public engine::Component {
public:
    // Height of a hop, in the label's local units.
    float AmpMultiplier = 1;
    // Angular speed of the wave, in radians per second of game time.
    float SpeedMultiplier = 1;
    // Time offset per vertex index, in seconds: how far apart neighbouring characters are in the wave.
    float C = 1;

    engine::RichTextLabel* TextComponent() const { return m_TextComponent.Get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // Late, so that text set by this frame's tasks and tweens is already laid out when it is waved.
    void LateUpdate() override;

private:
    void onTextChanged(engine::RichTextLabel* label);
    void copyRestVertices();

    engine::Handle<engine::RichTextLabel> m_TextComponent;
    bool lookedForLabel = false;
    bool hasTextChanged = false;
    engine::ListenerId textChangedListener = 0;
    const engine::TextInfo* textInfo = nullptr;
    // Rest positions per material, and the buffers uploaded each frame; both reused between frames.
    std::vector<std::vector<engine::Vec3>> cachedVertices;
    std::vector<std::vector<engine::Vec3>> liveVertices;
};
