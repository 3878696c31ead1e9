/*
 * Stateless helpers with two ways of handling failure. A missing archive, entry or catalogue comes
 * back as an empty result for the caller to test, while a failed load is retried and never
 * reported.
 */
#include "game/menu/MenuArchives.h"

#include "game/account/BookList.h"
#include "game/content/Operation_LoadAssetBundle.h"
#include "game/popup/NetworkAlert.h"

namespace menuarchives {

engine::Task doLoadWithRetry(std::string bundleName, std::shared_ptr<Operation_LoadAssetBundle>& loaded) {
    auto load = std::make_shared<Operation_LoadAssetBundle>(bundleName);
    co_await load;
    while (!load->apiSuccess) {
        co_await NetworkAlert::doShowAndWait();
        // Each try is a new operation, built from the name that the coroutine holds by value
        // across its waits.
        load = std::make_shared<Operation_LoadAssetBundle>(bundleName);
        co_await load;
    }
    loaded = std::move(load);
}

std::optional<std::string> ReadJson(const std::shared_ptr<engine::ContentArchive>& archive,
                                    const std::string& assetName) {
    if (!archive)
        return std::nullopt;
    std::optional<std::string> entry = archive->Find(assetName, {".json"});
    engine::ContentAssetRef asset = entry ? archive->LoadAsset(*entry) : nullptr;
    if (!asset)
        return std::nullopt;
    return asset->bytes;
}

const Category* LastCategory(int categoryID) {
    BookList* catalogue = BookList::Instance();
    if (!catalogue || !catalogue->category_list)
        return nullptr;
    // There is no early exit, so among duplicates the later entry wins. The pointer leads into the
    // catalogue's own list and must not outlive it.
    const Category* found = nullptr;
    for (const Category& category : *catalogue->category_list)
        if (category.category_id == categoryID)
            found = &category;
    return found;
}

}  // namespace menuarchives
