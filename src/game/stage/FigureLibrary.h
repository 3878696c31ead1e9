#pragma once
// Resolves the figure names that commands carry ("mira" for mira.figure.json) to figure assets: the ones
// registered in code first, then whatever the reader finds. Each name is read and checked once; a figure
// that is missing or broken logs one warning and resolves to nothing from then on. It places nothing on
// the stage.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/stage/FigureAsset.h"

class FigureLibrary {
public:
    // Returns the text of a figure file by its name (without ".figure.json"), or nothing.
    using Reader = std::function<std::optional<std::string>(const std::string& name)>;

    // Only registered figures.
    FigureLibrary() = default;
    explicit FigureLibrary(Reader reader);
    // Figures of a folder: NAME resolves to FOLDER/NAME.figure.json, else to that asset in the asset
    // folders and archives.
    static FigureLibrary FromFolder(std::string folder);

    // Replaces whatever the name resolved to; a null asset makes the name unresolved.
    void Register(const std::string& name, std::shared_ptr<const engine::FigureAsset> figure);
    // Reads the figure from JSON text; false (and a warning naming the figure) when it does not read.
    bool RegisterJson(const std::string& name, std::string_view json);

    // Null for the empty name, a name that is not a plain file name, or a figure that cannot be read.
    std::shared_ptr<const engine::FigureAsset> Find(std::string_view name);

private:
    Reader reader;
    // Null entries are names already found missing or broken.
    std::map<std::string, std::shared_ptr<const engine::FigureAsset>, std::less<>> figures;
};
