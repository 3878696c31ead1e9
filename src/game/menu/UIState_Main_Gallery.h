#pragma once
// The gallery: a grid of CG thumbnails for one love interest at a time, picked by tabs. A CG the player
// has unlocked in the story shows its thumbnail and plays its scene on a tap; a locked one shows a
// blurred thumbnail and ignores taps. Its set-up loads the thumbnail archive, which stays loaded while
// the menu scene lives.

#include <memory>
#include <vector>

#include "engine/Handle.h"
#include "engine/content/ContentArchive.h"
#include "game/menu/BaseUIState.h"
#include "game/menu/ChapterButton.h"
#include "game/menu/Forward.h"

namespace engine {
class Toggle;
}

class UIState_Main_Gallery : public BaseUIState<MenuUI> {
public:
    static constexpr const char* BundleName = "cgthumbnail";
    static constexpr const char* UnlockedSuffix = "_thumb";
    static constexpr const char* LockedSuffix = "_thumb_blur";
    // The CG categories, one tab each.
    static constexpr int DravoCategory = 3;
    static constexpr int MerrikCategory = 4;
    static constexpr int BralenCategory = 5;
    static constexpr int IskorCategory = 6;
    static constexpr int JorvekCategory = 7;
    static constexpr float ActivateDelaySeconds = 1.0f;
    static constexpr float PanelDelaySeconds = 0.2f;
    static constexpr float PanelFadeInSeconds = 0.4f;
    static constexpr float PanelFadeOutSeconds = 0.2f;

    std::shared_ptr<engine::ContentArchive> thumbnailBundle;
    ChapterButtonTemplate ChapterTemplate;
    // Indexed by category ID; empty where a category has no tab.
    std::vector<engine::Handle<engine::Toggle>> TabToggles;

    engine::Task Init(MenuUI* UI) override;
    void OnEnter(MenuUI* UI) override;
    void OnExit(MenuUI* UI) override;

    // Lists the thumbnails of one category.
    void SetupSubgallery(int categoryID);
    // Bound to the tabs: with `on` and the state active, list the tab's category.
    void DravoTabToggle(bool on);
    void MerrikTabToggle(bool on);
    void BralenTabToggle(bool on);
    void IskorTabToggle(bool on);
    void JorvekTabToggle(bool on);
    // The thumbnails' tap handler; it works whether or not the state is active.
    void SelectChapter(int bookID, int chapterid);
    void GoToGallerySelect();
    void GoToMain();

    bool IsActive() const { return isActive; }
    // The category listed last, -1 before any.
    int ListedCategory() const { return listedCategory; }
    // Turns on the tab of that category and every other tab off, for a caller that opens the gallery
    // on a chosen category.
    void ShowTab(int categoryID);

private:
    void tabToggled(bool on, int categoryID);
    std::string thumbnailOf(const std::string& bookName, bool unlocked) const;

    engine::Handle<MenuUI> menuUI;
    bool isActive = false;
    int defaultcategoryID = DravoCategory;
    int listedCategory = -1;
};
