/*
 * Turns figure names into shared assets through a cache. Find answers from the cache when it can;
 * otherwise it asks the reader for JSON, which RegisterJson parses and stores. Failures are stored
 * as null entries, which is what keeps a bad name from being read and reported again.
 */
#include "game/stage/FigureLibrary.h"

#include <fstream>
#include <sstream>

#include "engine/AssetFolders.h"
#include "engine/Log.h"
#include "game/story/ScriptLoader.h"

namespace {

constexpr std::string_view kExtension = ".figure.json";

// Strips one trailing extension, so "mira" and "mira.figure.json" share a cache key, and
// ".figure.json" alone becomes empty. The result points into the caller's text and must not
// outlive it.
std::string_view bareName(std::string_view name) {
    if (name.ends_with(kExtension))
        name.remove_suffix(kExtension.size());
    return name;
}

}  // namespace

FigureLibrary::FigureLibrary(Reader reader) : reader(std::move(reader)) {}

FigureLibrary FigureLibrary::FromFolder(std::string folder) {
    return FigureLibrary([folder = std::move(folder)](const std::string& name) -> std::optional<std::string> {
        std::ifstream in;
        // With no folder the stream stays closed and the lookup goes straight to the asset
        // folders.
        if (!folder.empty())
            in.open(folder + "/" + name + std::string(kExtension), std::ios::binary);
        if (in.is_open()) {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        // A chapter played from its archives finds its figures there.
        if (engine::ContentAssetRef asset = engine::AssetFolders::Load(name, {kExtension}))
            return asset->bytes;
        return std::nullopt;
    });
}

void FigureLibrary::Register(const std::string& name, std::shared_ptr<const engine::FigureAsset> figure) {
    // A plain insert would keep an earlier null entry, and a figure registered after a failed
    // lookup would stay hidden.
    figures.insert_or_assign(std::string(bareName(name)), std::move(figure));
}

bool FigureLibrary::RegisterJson(const std::string& name, std::string_view json) {
    std::string error;
    auto figure = engine::FigureAsset::FromJson(json, error);
    if (!figure) {
        engine::Log::Warning("Figure '" + name + "' cannot be read: " + error);
        // This also displaces a good figure registered earlier under the same name.
        Register(name, nullptr);
        return false;
    }
    Register(name, std::make_shared<const engine::FigureAsset>(std::move(*figure)));
    return true;
}

std::shared_ptr<const engine::FigureAsset> FigureLibrary::Find(std::string_view requested) {
    std::string_view name = bareName(requested);
    if (name.empty())
        return nullptr;
    // The cache comes before the name check, so a figure registered in code resolves even under a
    // name that is not a plain file name.
    if (auto it = figures.find(name); it != figures.end())
        return it->second;
    // A name is a file name in the figures' source, never a path out of it.
    if (!IsPlainScriptName(name)) {
        engine::Log::Warning("Figure '" + std::string(requested) +
                             "' is not a plain file name; it is ignored");
        figures.emplace(std::string(name), nullptr);
        return nullptr;
    }
    std::optional<std::string> text = reader ? reader(std::string(name)) : std::nullopt;
    if (!text) {
        engine::Log::Warning("Figure '" + std::string(name) + "' is missing: no " + std::string(name) +
                             std::string(kExtension) + " in " + engine::AssetFolders::Where());
        figures.emplace(std::string(name), nullptr);
        return nullptr;
    }
    RegisterJson(std::string(name), *text);
    return figures.find(name)->second;
}
