#pragma once
// Builds the menu scene in code: the scene driver, the host of the screen states with its states, and
// the main screen (background, title bar, book carousel, bottom button panel, first-run hints, back and
// settings buttons), with the buttons bound to the states. The chapter select, gallery and settings
// screens have layers of their own in the draw order, between the main screen and the side buttons.
// The carousel is filled from the catalogue once the driver has it.

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/loading/SceneRegistry.h"
#include "scenes/ChapterScreens.h"

class BookSelect;
class CurrencyBar;
class DailyRewardButton;
class MainMenu;
class MenuUI;
class SettingPanel;
class Tutorial;
class UIState_Main_Main;
class UIState_Main_Setting;
namespace engine {
class Button;
class FadeGroup;
class GameObject;
}  // namespace engine

struct MainMenuScene {
    // Button names, for presses by name.
    static constexpr const char* BackButtonName = "BackButton";
    static constexpr const char* SettingsButtonName = "SettingsButton";
    static constexpr const char* GalleryButtonName = "GalleryButton";
    // Reported by the settings button at each press.
    static constexpr const char* SettingsEventName = "settings_button_pressed";
    static constexpr const char* DailyRewardButtonName = "DailyRewardButton";
    // "Book1", "Book2", ...: the carousel's button of that book ID.
    static std::string BookButtonName(int bookID);
    static constexpr const char* TitleText = "Choose Your Story";
    // The first-run hints, by tutorial stage.
    static const std::vector<std::string>& HintTexts();
    static constexpr const char* MusicName = "music/harbour_loop";

    engine::Scene* scene = nullptr;
    engine::GameObject* canvas = nullptr;
    MainMenu* mainMenu = nullptr;
    MenuUI* menuUI = nullptr;
    UIState_Main_Main* mainState = nullptr;
    UIState_Main_Setting* settingState = nullptr;
    BookSelect* books = nullptr;
    Tutorial* tutorial = nullptr;
    engine::Button* backButton = nullptr;
    engine::Button* settingsButton = nullptr;
    engine::Button* galleryButton = nullptr;
    // The heart counter and the daily reward's button, in the top-right corner.
    CurrencyBar* currencyBar = nullptr;
    DailyRewardButton* dailyRewardButton = nullptr;
    engine::Button* dailyRewardPress = nullptr;
    // The corner's two, shown with every screen but the gallery's.
    std::vector<engine::FadeGroup*> cornerGroups;
    // Where the other screens of the menu go, in draw order above the main screen.
    engine::GameObject* chapterSelectLayer = nullptr;
    engine::GameObject* galleryLayer = nullptr;
    engine::GameObject* settingsLayer = nullptr;
    SettingPanel* settingPanel = nullptr;
    // Chapter selection, the bookshelf and the gallery, built into their layers.
    ChapterScreens chapterScreens;

    // Replaces the loaded scenes with a new "MainMenu" scene.
    static MainMenuScene Build(engine::Engine& engine);
    static std::vector<engine::SceneBuildStep> BuildSteps(MainMenuScene& into);
    static void Register(engine::SceneRegistry& registry);

    // Lays out one button per book of the catalogue's main category, by book ID, bound to the book
    // selection; an earlier filling is replaced.
    void FillCarousel(engine::Engine& engine);

private:
    void buildMainScreen(engine::Engine& engine);
    void buildLayers(engine::Engine& engine);
    void buildRewards(engine::Engine& engine);
    void bind(engine::Engine& engine);
};
