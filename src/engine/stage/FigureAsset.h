#pragma once
// A character figure as content describes it (NAME.figure.json): who it is, and for a skeleton figure
// its layered sprites, its animations (one per emotion, keyframed offsets, scales and alphas per layer)
// and its skins (sprite swaps per layer). It is plain data, checked when read; FigureAnimator plays it.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class FigureKind {
    Skeleton,  // "SkeletonVNCharacter": layered sprites with animations and skins
    Test,      // "TestVNCharacter": a placeholder without art, drawn as a plain silhouette
};

struct FigureLayer {
    std::string name;
    std::string sprite;
    Vec2 offset;    // from the figure's origin, in world units
    int order = 0;  // higher is drawn later, on top
};

// A pose of one layer at a time; the offset adds to the layer's own.
struct FigureKey {
    float time = 0;
    Vec2 offset;
    Vec2 scale{1, 1};
    float alpha = 1;
};

struct FigureTrack {
    std::string layer;
    std::size_t layerIndex = 0;   // into FigureAsset::layers
    std::vector<FigureKey> keys;  // at least one, in non-decreasing time

    // Linear between keys; the first key before it, the last after it.
    FigureKey Sample(float time) const;
};

struct FigureAnimation {
    std::string name;
    // Seconds; looping wraps here. Defaults to the time of the last key.
    float duration = 0;
    // What the asset suggests; FigureAnimator::SetAnimation decides.
    bool loop = true;
    std::vector<FigureTrack> tracks;  // at most one per layer
};

struct FigureAsset {
    std::string id;
    std::string characterName;
    FigureKind kind = FigureKind::Test;
    std::vector<FigureLayer> layers;  // as declared
    std::map<std::string, FigureAnimation, std::less<>> animations;
    // Per skin, the sprite of each layer it changes; the other layers keep their own.
    std::map<std::string, std::map<std::string, std::string>, std::less<>> skins;
    // Both optional; empty for none.
    std::string defaultSkin;
    std::string defaultAnimation;

    const FigureAnimation* FindAnimation(std::string_view name) const;
    bool HasSkin(std::string_view name) const { return skins.find(name) != skins.end(); }

    static std::string_view KindName(FigureKind kind);
    // Reads a figure; on failure returns nothing and sets `error` to a line that names the field.
    static std::optional<FigureAsset> FromJson(std::string_view json, std::string& error);
    // Reads a figure file; errors start with the path.
    static std::optional<FigureAsset> LoadFigureFile(const std::string& path, std::string& error);
};

}  // namespace engine
