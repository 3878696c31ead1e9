#pragma once
// What the menu states share to read their content: loading a menu archive until it comes, with the
// network alert between tries, reading a JSON table out of it, and finding a category of the catalogue.

#include <memory>
#include <optional>
#include <string>

#include "engine/Task.h"
#include "engine/content/ContentArchive.h"
#include "game/account/Forward.h"

class Operation_LoadAssetBundle;

namespace menuarchives {

// Loads the archive with its dependencies; after a failure shows the network alert, waits for its
// button and tries again, without limit. `loaded` holds the successful load when the task ends.
engine::Task doLoadWithRetry(std::string bundleName, std::shared_ptr<Operation_LoadAssetBundle>& loaded);

// The text of the asset NAME.json; nothing when there is no archive or no such entry.
std::optional<std::string> ReadJson(const std::shared_ptr<engine::ContentArchive>& archive,
                                    const std::string& assetName);

// The last category of the catalogue with that ID; nullptr without one or without a catalogue.
const Category* LastCategory(int categoryID);

}  // namespace menuarchives
