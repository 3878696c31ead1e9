/*
 * Lists one category's CG pictures in the menu's CG chapter list and starts a scene when an
 * unlocked one is tapped. Init loads the thumbnail archive, registers the tap handler and makes a
 * first listing; OnEnter, the tab handlers and outside callers rebuild the list through
 * SetupSubgallery. Listing and tapping share one test for unlocked: a non-empty account value
 * under the book's name. Tabs and navigation wait for isActive, which a delayed call sets after
 * entry and OnExit clears.
 */
#include "game/menu/UIState_Main_Gallery.h"

#include <algorithm>

#include "engine/AssetFolders.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Toggle.h"
#include "game/account/BookList.h"
#include "game/account/PlayerAccount.h"
#include "game/content/Operation_LoadAssetBundle.h"
#include "game/core/GameTrace.h"
#include "game/menu/ChapterList.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuArchives.h"
#include "game/menu/MenuTweens.h"
#include "game/menu/MenuUI.h"
#include "game/menu/UIState_Main_GallerySelect.h"
#include "game/menu/UIState_Main_Main.h"

engine::Task UIState_Main_Gallery::Init(MenuUI* UI) {
    menuUI = UI;
    std::shared_ptr<Operation_LoadAssetBundle> load;
    co_await menuarchives::doLoadWithRetry(BundleName, load);
    thumbnailBundle = load->mainBundle();
    // The pictures are drawn by name, so the archive joins the places names are looked up in.
    std::vector<std::shared_ptr<engine::ContentArchive>> archives = engine::AssetFolders::Archives();
    // The search keeps a repeated set-up from registering the same archive twice.
    if (std::find(archives.begin(), archives.end(), thumbnailBundle) == archives.end()) {
        archives.push_back(thumbnailBundle);
        engine::AssetFolders::SetArchives(std::move(archives));
    }
    if (ChapterList* list = UI->CGChapterList.Get()) {
        // The handler holds a handle rather than a bare pointer, so a tap that comes after the
        // state is gone does nothing.
        engine::Handle<UIState_Main_Gallery> self(this);
        list->OnSelectedBook.Add([self](int book, int chapter) {
            if (self)
                self->SelectChapter(book, chapter);
        });
    }
    // This comes last because the listing reads both menuUI and thumbnailBundle.
    SetupSubgallery(defaultcategoryID);
}

// Returns the name without its extension: a locked book "x" is looked up as "x_thumb_blur.png" and
// yields "x_thumb_blur". A missing picture yields an empty name, and the caller still lists the
// book.
std::string UIState_Main_Gallery::thumbnailOf(const std::string& bookName, bool unlocked) const {
    const std::string name = bookName + (unlocked ? UnlockedSuffix : LockedSuffix);
    if (!thumbnailBundle || !thumbnailBundle->Contains(name + ".png")) {
        engine::Log::Warning("The thumbnail '" + name + "' is not in the \"cgthumbnail\" archive");
        return {};
    }
    return name;
}

void UIState_Main_Gallery::SetupSubgallery(int categoryID) {
    engine::Log::Info("SetupGallery" + std::to_string(categoryID));
    listedCategory = categoryID;
    MenuUI* UI = menuUI.Get();
    ChapterList* list = UI ? UI->CGChapterList.Get() : nullptr;
    if (!list)
        return;
    list->ClearAll();
    // The list is already cleared and listedCategory already set, so a category that is not found
    // leaves an empty list.
    const Category* category = menuarchives::LastCategory(categoryID);
    if (!category)
        return;
    engine::Log::Info(std::to_string(categoryID));
    // Without an account every book is listed as locked.
    PlayerAccount* account = PlayerAccount::Instance();
    // The set-up lists the default category before the gallery is on screen; only a shown list is traced.
    const bool shown = UI->ActiveState() == this && GameTrace::GalleryThumbnail().HasListeners();
    for (const Book& book : category->book_list) {
        const bool unlocked = account && !account->GetKeyValue(book.book_name).empty();
        const std::string picture = thumbnailOf(book.book_name, unlocked);
        ChapterTemplate.sprite = picture;
        ChapterTemplate.bookID = book.book_id;
        ChapterTemplate.chapterID = 1;
        list->AddChapter(ChapterTemplate, -1);
        if (shown)
            GameTrace::GalleryThumbnail().Invoke(categoryID, book.book_id, book.book_name, picture, unlocked);
    }
}

// Switching tabs turns one off and another on, and just the "on" call lists. Calls before
// activation are ignored, so a caller that uses ShowTab right after entering must list the
// category itself.
void UIState_Main_Gallery::tabToggled(bool on, int categoryID) {
    if (on && isActive)
        SetupSubgallery(categoryID);
}

void UIState_Main_Gallery::DravoTabToggle(bool on) {
    tabToggled(on, DravoCategory);
}
void UIState_Main_Gallery::MerrikTabToggle(bool on) {
    tabToggled(on, MerrikCategory);
}
void UIState_Main_Gallery::BralenTabToggle(bool on) {
    tabToggled(on, BralenCategory);
}
void UIState_Main_Gallery::IskorTabToggle(bool on) {
    tabToggled(on, IskorCategory);
}
void UIState_Main_Gallery::JorvekTabToggle(bool on) {
    tabToggled(on, JorvekCategory);
}

// ShowTab(4) turns on the toggle at index 4 and turns the other filled slots off; an ID outside
// the vector turns them all off.
void UIState_Main_Gallery::ShowTab(int categoryID) {
    for (std::size_t i = 0; i < TabToggles.size(); ++i)
        if (engine::Toggle* tab = TabToggles[i].Get())
            tab->SetIsOn(static_cast<int>(i) == categoryID);
}

// The unlock test is repeated here because locked books are in the list too, and their taps arrive
// the same way.
void UIState_Main_Gallery::SelectChapter(int bookID, int chapterid) {
    BookList* catalogue = BookList::Instance();
    const Book* book = catalogue ? catalogue->TryFindBook(bookID) : nullptr;
    PlayerAccount* account = PlayerAccount::Instance();
    if (!book || !account || account->GetKeyValue(book->book_name).empty())
        return;
    std::shared_ptr<ChapterStatus> chapter = account->GetSaveData(bookID, chapterid);
    MenuUI* UI = menuUI.Get();
    if (chapter && UI && UI->MainMenu)
        UI->MainMenu->StartCG(chapter);
}

void UIState_Main_Gallery::OnEnter(MenuUI* UI) {
    menuUI = UI;
    // The panel starts to fade in at 0.2 s and is fully shown at 0.6 s, so tabs and navigation
    // begin to respond at 1.0 s, after the fade.
    menutweens::After(*this, ActivateDelaySeconds, [this] { isActive = true; });
    engine::Handle<engine::FadeGroup> panel = UI->GalleryPanel;
    menutweens::After(*this, PanelDelaySeconds,
                      [panel] { menutweens::FadeIn(panel.Get(), PanelFadeInSeconds); });
    SetupSubgallery(defaultcategoryID);
}

void UIState_Main_Gallery::OnExit(MenuUI* UI) {
    menuUI = UI;
    isActive = false;
    // A quick exit must not let the entry's late activation or panel fade run.
    engine().Tweens().Kill(this);
    menutweens::FadeOutAndHide(UI->GalleryPanel.Get(), PanelFadeOutSeconds);
}

// ChangeState runs OnExit, which clears isActive, so a second tap during the change is ignored.
void UIState_Main_Gallery::GoToGallerySelect() {
    if (MenuUI* UI = menuUI.Get(); isActive && UI)
        UI->ChangeState(UI->GetState<UIState_Main_GallerySelect>());
}

void UIState_Main_Gallery::GoToMain() {
    if (MenuUI* UI = menuUI.Get(); isActive && UI)
        UI->ChangeState(UI->GetState<UIState_Main_Main>());
}
