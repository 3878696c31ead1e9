#pragma once
// Builds the menu's chapter screens into the menu scene: chapter selection (its title bar, the framed
// row of chapter buttons with one look per progress, the chapter popup), the bookshelf's cover
// buttons, the gallery (tabs per love interest, the thumbnail grid, the way to the category picker)
// and the category picker, with their states on the menu host and their buttons bound. Layout numbers
// are in the 1920 x 1080 canvas's units.

#include <string>
#include <vector>

#include "scenes/SceneButtons.h"

class MenuUI;
struct MainMenuScene;
class UIState_Main_Bookshelf;
class UIState_Main_ChapterSelect;
class UIState_Main_Gallery;
class UIState_Main_GallerySelect;
namespace engine {
class Engine;
}

struct ChapterScreens {
    static constexpr const char* ChapterSelectTitleText = "Choose a Chapter";
    static constexpr const char* GalleryTitleText = "Gallery";
    // Button names, for presses by name; a chapter button is named "bk{book}_ch{chapter}".
    static constexpr const char* CategoriesButtonName = "GalleryCategoriesButton";
    // "GalleryTab3" ... "GalleryTab7": the tab of a CG category; "GalleryCategory3" ...: its picker button.
    static std::string TabName(int categoryID);
    static std::string CategoryButtonName(int categoryID);
    // The love interest of a CG category, as its tab shows it.
    static std::string CategoryTitle(int categoryID);

    UIState_Main_ChapterSelect* chapterSelect = nullptr;
    UIState_Main_Bookshelf* bookshelf = nullptr;
    UIState_Main_Gallery* gallery = nullptr;
    UIState_Main_GallerySelect* picker = nullptr;

    // Into the menu's chapter select and gallery layers; the states join its host after those there.
    static ChapterScreens Build(engine::Engine& engine, MainMenuScene& menu);
    // The buttons these screens offer to presses by name, for the menu scene's list.
    static std::vector<DeclaredButton> Buttons();
    // The back button's way out of these screens: true when one of them was showing.
    static bool GoBack(MenuUI& ui);
};
