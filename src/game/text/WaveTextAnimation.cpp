/*
 * Keeps a copy of the characters' resting vertices and builds each frame's lifted vertices from
 * it. A listener marks the copy stale when the label's text changes, and LateUpdate renews it
 * before computing the wave and uploading the result. The listener is held only while the
 * component is enabled.
 */
#include "game/text/WaveTextAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RichTextLabel.h"

void WaveTextAnimation::OnEnable() {
    // The search is made once, even when it fails, so the warning is not repeated each time the
    // object is enabled.
    if (!lookedForLabel) {
        lookedForLabel = true;
        m_TextComponent = gameObject()->GetComponent<engine::RichTextLabel>();
        if (!m_TextComponent)
            engine::Log::Warning("WaveTextAnimation: no rich-text label on '" + gameObject()->Name() + "'");
    }
    textChangedListener = engine::RichTextLabel::TextChanged().Add(
        [this](engine::RichTextLabel* label) { onTextChanged(label); });
}

void WaveTextAnimation::OnDisable() {
    // The listener captures this object, so it must be gone before the component is.
    engine::RichTextLabel::TextChanged().Remove(textChangedListener);
    textChangedListener = 0;
}

void WaveTextAnimation::onTextChanged(engine::RichTextLabel* label) {
    // The event is shared by all labels, so changes to others are filtered out here.
    if (label == m_TextComponent.Get())
        hasTextChanged = true;
}

void WaveTextAnimation::Start() {
    engine::RichTextLabel* label = m_TextComponent.Get();
    if (!label)
        return;
    label->ForceMeshUpdate();
    textInfo = &label->GetTextInfo();
    hasTextChanged = true;
    copyRestVertices();
}

// Needs textInfo to be set. Assigning into the existing vectors lets them reuse their storage.
void WaveTextAnimation::copyRestVertices() {
    cachedVertices.resize(textInfo->meshInfo.size());
    for (std::size_t m = 0; m < textInfo->meshInfo.size(); ++m)
        cachedVertices[m] = textInfo->meshInfo[m].vertices;
}

void WaveTextAnimation::LateUpdate() {
    engine::RichTextLabel* label = m_TextComponent.Get();
    if (!label)
        return;
    // Reading the layout lays out a text set earlier in this frame, so the rest copy is the new one.
    textInfo = &label->GetTextInfo();
    if (hasTextChanged) {
        copyRestVertices();
        hasTextChanged = false;
    }
    if (textInfo->characterCount == 0)
        return;

    // Blank characters keep whatever the label's drawn buffers hold.
    const std::vector<engine::MeshInfo>& drawn = label->DrawMeshes();
    liveVertices.resize(drawn.size());
    bool restMatches = cachedVertices.size() == drawn.size();
    for (std::size_t m = 0; m < drawn.size(); ++m) {
        liveVertices[m] = drawn[m].vertices;
        restMatches = restMatches && cachedVertices[m].size() == drawn[m].vertices.size();
    }
    // A layout that moved without a text change (a resized rect) would leave the copy short.
    if (!restMatches)
        copyRestVertices();

    const double t = engine().time();
    // The allowed range runs from rest to the full hop whatever the sign: 3 gives 0 to 3, and -3
    // gives -3 to 0, a dip. The clamp flattens the other half of the sine and needs low not to
    // exceed high.
    const float low = std::min(0.0f, AmpMultiplier);
    const float high = std::max(0.0f, AmpMultiplier);
    for (const engine::CharacterInfo& ci : textInfo->characterInfo) {
        if (!ci.isVisible)
            continue;
        const auto m = static_cast<std::size_t>(ci.materialIndex);
        const auto v = static_cast<std::size_t>(ci.vertexIndex);
        const std::vector<engine::Vec3>& rest = cachedVertices[m];
        std::vector<engine::Vec3>& live = liveVertices[m];
        // Corners v and v + 2 lie diagonally across the character's four vertices, so their
        // midpoint is its centre.
        engine::Vec3 centre = (rest[v] + rest[v + 2]) * 0.5f;
        centre.z = 0;
        // The vertex index counts within one material's mesh. With C 0.1, speed 2 and time 0,
        // vertex 4 has phase 0.8; its sine is about 0.72, so a height of 10 lifts that character
        // by about 7.2.
        const double phase = (t + static_cast<double>(C) * static_cast<double>(v)) * SpeedMultiplier;
        const float lift = std::clamp(static_cast<float>(std::sin(phase)) * AmpMultiplier, low, high);
        const engine::Vec3 offset{0, lift, 0};
        // Starting from the rest copy, not from the live buffer, keeps lifts from adding up frame
        // after frame.
        for (std::size_t k = v; k < v + 4; ++k)
            live[k] = (rest[k] - centre) + offset + centre;
    }

    for (std::size_t m = 0; m < liveVertices.size(); ++m)
        label->SetMeshVertices(static_cast<int>(m), liveVertices[m]);
    label->UpdateVertexData();
}
