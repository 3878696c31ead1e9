/*
 * Reads figure JSON into a FigureAsset and samples its keyframes. FromJson parses the text and
 * hands the root to a Reader, whose methods walk down from figure to layers, animations, tracks
 * and keys, and stop at the first error. Layers are read before animations and skins, because both
 * refer to layers by name, and the defaults come last, because they are looked up among what was
 * read. Node types are tested before values are taken out, since the JSON library throws on a
 * mismatch.
 */
#include "engine/stage/FigureAsset.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/stage/ContentJson.h"

namespace engine {

// Needs keys in non-decreasing time, which readAnimation enforces, because the search is binary.
// Outside the keys' range the end key is returned whole, with its own time rather than the one
// asked for.
FigureKey FigureTrack::Sample(float time) const {
    if (keys.empty())
        return {};
    // Finds the first key strictly later than `time`. When two keys share a time, the later one in
    // the list therefore takes over at that moment, which makes a jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const FigureKey& key) { return t < key.time; });
    if (next == keys.begin())
        return keys.front();
    if (next == keys.end())
        return keys.back();
    const FigureKey& a = *(next - 1);
    const FigureKey& b = *next;
    // The divisor can't be 0: a.time <= time < b.time holds here. Between keys at 0 and 2 with
    // alphas 0 and 1, time 0.5 gives u = 0.25 and alpha 0.25.
    float u = (time - a.time) / (b.time - a.time);
    return {time, Lerp(a.offset, b.offset, u), Lerp(a.scale, b.scale, u), Lerp(a.alpha, b.alpha, u)};
}

// The pointer leads into the map, so it lasts only as long as this asset and its entry;
// FigureAnimator holds the asset for that reason.
const FigureAnimation* FigureAsset::FindAnimation(std::string_view name) const {
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

// These strings are also what readFigure compares "kind" with, so changing one changes the
// accepted file format.
std::string_view FigureAsset::KindName(FigureKind kind) {
    return kind == FigureKind::Skeleton ? "SkeletonVNCharacter" : "TestVNCharacter";
}

namespace {

using nlohmann::json;

// Each reader returns false after writing an error that names the field by its path in the document.
struct Reader : ContentJsonReader {
    // Null means the field is absent. A field present with a JSON null gives a valid pointer, and
    // so fails the caller's type check instead of counting as left out.
    const json* field(const json& object, const char* name) {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    // Here `path` is a prefix that already ends in a dot, or is empty at the root, unlike the full
    // path the other readers take. An absent optional field succeeds and leaves `out` as it was.
    bool readString(const json& object, const char* name, const std::string& path, std::string& out,
                    bool required) {
        const json* node = field(object, name);
        if (!node)
            return required ? fail(path + name, "missing") : true;
        if (!node->is_string())
            return fail(path + name, "expected a string");
        out = node->get<std::string>();
        return true;
    }

    bool readVec2(const json& node, const std::string& at, Vec2& out) {
        if (!node.is_array() || node.size() != 2 || !node[0].is_number() || !node[1].is_number())
            return fail(at, "expected an array of 2 numbers");
        out = {node[0].get<float>(), node[1].get<float>()};
        return true;
    }

    bool readLayers(const json& root, FigureAsset& figure) {
        const json* layers = field(root, "layers");
        if (!layers) {
            // Only a skeleton must have layers; a test figure may leave them out or give an empty
            // array.
            if (figure.kind == FigureKind::Skeleton)
                return fail("layers", "missing (a SkeletonVNCharacter needs at least one layer)");
            return true;
        }
        if (!layers->is_array() || (figure.kind == FigureKind::Skeleton && layers->empty()))
            return fail("layers", "expected a non-empty array of layers");
        for (std::size_t i = 0; i < layers->size(); ++i) {
            const json& node = (*layers)[i];
            std::string at = "layers[" + std::to_string(i) + "]";
            if (!node.is_object())
                return fail(at, "expected an object");
            FigureLayer layer;
            if (!readString(node, "name", at + ".", layer.name, true) ||
                !readString(node, "sprite", at + ".", layer.sprite, true))
                return false;
            if (layer.name.empty())
                return fail(at + ".name", "must not be empty");
            // Tracks and skins find layers by name, and layerIndex stops at the first match, so a
            // second layer of the same name could never be reached.
            if (std::any_of(figure.layers.begin(), figure.layers.end(),
                            [&](const FigureLayer& l) { return l.name == layer.name; }))
                return fail(at + ".name", "duplicate layer '" + layer.name + "'");
            if (const json* offset = field(node, "offset");
                offset && !readVec2(*offset, at + ".offset", layer.offset))
                return false;
            if (const json* order = field(node, "order")) {
                // A number written with a fraction, even 2.0, is refused here.
                if (!order->is_number_integer())
                    return fail(at + ".order", "expected an integer");
                layer.order = order->get<int>();
            }
            figure.layers.push_back(std::move(layer));
        }
        return true;
    }

    // The index stays valid because `layers` is complete before the first call and is not
    // reordered afterwards; the animator sorts its poses instead.
    std::optional<std::size_t> layerIndex(const FigureAsset& figure, std::string_view name) {
        for (std::size_t i = 0; i < figure.layers.size(); ++i)
            if (figure.layers[i].name == name)
                return i;
        return std::nullopt;
    }

    // Fields left out keep FigureKey's defaults and are not carried over from the key before:
    // after a key with alpha 0, a key without "alpha" fades the layer back to 1.
    bool readKey(const json& node, const std::string& at, FigureKey& key) {
        if (!node.is_object())
            return fail(at, "expected an object with \"time\"");
        const json* time = field(node, "time");
        if (!time)
            return fail(at + ".time", "missing");
        if (!readNumber(*time, at + ".time", key.time))
            return false;
        if (key.time < 0)
            return fail(at + ".time", "must not be negative");
        if (const json* offset = field(node, "offset");
            offset && !readVec2(*offset, at + ".offset", key.offset))
            return false;
        if (const json* scale = field(node, "scale")) {
            // A single number scales both axes, so 1.5 means {1.5, 1.5}.
            if (scale->is_number())
                key.scale = {scale->get<float>(), scale->get<float>()};
            else if (!readVec2(*scale, at + ".scale", key.scale))
                return fail(at + ".scale", "expected a number or an array of 2 numbers");
        }
        if (const json* alpha = field(node, "alpha")) {
            if (!readNumber(*alpha, at + ".alpha", key.alpha))
                return false;
            if (key.alpha < 0 || key.alpha > 1)
                return fail(at + ".alpha", "must be between 0 and 1");
        }
        return true;
    }

    // Fills `animation` from its node; `figure` must already hold its layers. An empty "tracks"
    // object is accepted and gives a duration of 0 unless one is stated.
    bool readAnimation(const json& node, const std::string& at, const FigureAsset& figure,
                       FigureAnimation& animation) {
        if (!node.is_object())
            return fail(at, "expected an object with \"tracks\"");
        if (const json* loop = field(node, "loop")) {
            if (!loop->is_boolean())
                return fail(at + ".loop", "expected true or false");
            animation.loop = loop->get<bool>();
        }
        const json* tracks = field(node, "tracks");
        if (!tracks || !tracks->is_object())
            return fail(at + ".tracks", "expected an object of tracks by layer name");
        float lastKey = 0;
        for (const auto& [layer, keys] : tracks->items()) {
            std::string trackAt = at + ".tracks." + layer;
            auto index = layerIndex(figure, layer);
            if (!index)
                return fail(trackAt, "unknown layer '" + layer + "'");
            // An empty track is refused, which also makes keys.back() valid below.
            if (!keys.is_array() || keys.empty())
                return fail(trackAt, "expected a non-empty array of keys");
            FigureTrack track{layer, *index, {}};
            for (std::size_t i = 0; i < keys.size(); ++i) {
                std::string keyAt = trackAt + "[" + std::to_string(i) + "]";
                FigureKey key;
                if (!readKey(keys[i], keyAt, key))
                    return false;
                // Equal times pass, since Sample turns them into a jump; going back in time would
                // break its search.
                if (!track.keys.empty() && key.time < track.keys.back().time)
                    return fail(keyAt + ".time", "keys must be in time order");
                track.keys.push_back(key);
            }
            lastKey = std::max(lastKey, track.keys.back().time);
            animation.tracks.push_back(std::move(track));
        }
        // The longest track sets the default: tracks ending at 1.5 and 2 give 2. A stated duration
        // replaces it and may differ from the last key: with 3, the final pose holds from 2 to 3
        // before a loop wraps, and with 1, later keys are cut off.
        animation.duration = lastKey;
        if (const json* duration = field(node, "duration")) {
            if (!readNumber(*duration, at + ".duration", animation.duration))
                return false;
            if (animation.duration < 0)
                return fail(at + ".duration", "must not be negative");
        }
        return true;
    }

    bool readAnimations(const json& root, FigureAsset& figure) {
        const json* animations = field(root, "animations");
        if (!animations)
            return true;
        if (!animations->is_object())
            return fail("animations", "expected an object of animations by name");
        for (const auto& [name, node] : animations->items()) {
            FigureAnimation animation;
            animation.name = name;
            if (!readAnimation(node, "animations." + name, figure, animation))
                return false;
            figure.animations.emplace(name, std::move(animation));
        }
        return true;
    }

    // Layer names are checked here because the animator looks swaps up by layer name and would
    // silently ignore an unknown one. Sprite names are only checked to be strings.
    bool readSkins(const json& root, FigureAsset& figure) {
        const json* skins = field(root, "skins");
        if (!skins)
            return true;
        if (!skins->is_object())
            return fail("skins", "expected an object of skins by name");
        for (const auto& [name, node] : skins->items()) {
            std::string at = "skins." + name;
            if (!node.is_object())
                return fail(at, "expected an object of sprite names by layer name");
            std::map<std::string, std::string> sprites;
            for (const auto& [layer, sprite] : node.items()) {
                if (!layerIndex(figure, layer))
                    return fail(at + "." + layer, "unknown layer '" + layer + "'");
                if (!sprite.is_string())
                    return fail(at + "." + layer, "expected a sprite name");
                sprites.emplace(layer, sprite.get<std::string>());
            }
            figure.skins.emplace(name, std::move(sprites));
        }
        return true;
    }

    bool readFigure(const json& root, FigureAsset& figure) {
        if (!root.is_object())
            return fail("figure", "expected an object");
        std::string kind;
        if (!readString(root, "id", "", figure.id, true) ||
            !readString(root, "characterName", "", figure.characterName, true) ||
            !readString(root, "kind", "", kind, true))
            return false;
        if (figure.id.empty())
            return fail("id", "must not be empty");
        // The match is exact, including case.
        if (kind == FigureAsset::KindName(FigureKind::Skeleton))
            figure.kind = FigureKind::Skeleton;
        else if (kind == FigureAsset::KindName(FigureKind::Test))
            figure.kind = FigureKind::Test;
        else
            return fail("kind",
                        "expected \"SkeletonVNCharacter\" or \"TestVNCharacter\", not \"" + kind + "\"");
        // The order matters: layerIndex searches figure.layers, so animations and skins read first
        // would find every layer unknown.
        if (!readLayers(root, figure) || !readAnimations(root, figure) || !readSkins(root, figure))
            return false;
        if (!readString(root, "defaultSkin", "", figure.defaultSkin, false) ||
            !readString(root, "defaultAnimation", "", figure.defaultAnimation, false))
            return false;
        // An empty default means none and skips the lookup.
        if (!figure.defaultSkin.empty() && !figure.HasSkin(figure.defaultSkin))
            return fail("defaultSkin", "unknown skin '" + figure.defaultSkin + "'");
        if (!figure.defaultAnimation.empty() && !figure.FindAnimation(figure.defaultAnimation))
            return fail("defaultAnimation", "unknown animation '" + figure.defaultAnimation + "'");
        return true;
    }
};

}  // namespace

// On failure the partly filled figure is dropped, so a caller gets a fully checked one or nothing.
std::optional<FigureAsset> FigureAsset::FromJson(std::string_view text, std::string& error) {
    std::optional<json> root = ParseContentJson(text, error);
    if (!root)
        return std::nullopt;
    FigureAsset figure;
    // The inner braces initialise the base, binding its reference to the caller's `error`, so
    // reader messages land there directly.
    Reader reader{{error}};
    if (!reader.readFigure(*root, figure))
        return std::nullopt;
    // Removes any message left from an earlier call with the same string.
    error.clear();
    return figure;
}

std::optional<FigureAsset> FigureAsset::LoadFigureFile(const std::string& path, std::string& error) {
    // Binary mode hands the parser the file's bytes without newline translation.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be opened";
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file yields empty text, which then fails as invalid JSON.
    text << file.rdbuf();
    auto figure = FromJson(text.str(), error);
    if (!figure)
        error = path + ": " + error;
    return figure;
}

}  // namespace engine
