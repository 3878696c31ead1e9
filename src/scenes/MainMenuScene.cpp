/*
 * Creates the menu's objects in code and wires its buttons to the states that switch screens. The
 * work runs as ordered steps on one shared record: the main screen first, then the layers and side
 * buttons, then the binding, which uses the pointers the first two stored. Build runs the steps
 * back to back, while Register wraps the same steps for the scene registry behind one that resets
 * the record. The carousel gets its books when the driver reports the catalogue as loaded, and a
 * later filling replaces the earlier buttons.
 */
#include "scenes/MainMenuScene.h"

#include <algorithm>
#include <map>
#include <utility>

#include "engine/GameObject.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIBuilders.h"
#include "game/account/BookList.h"
#include "game/engagement/SettingPanel.h"
#include "game/menu/AdaptiveDragThreshold.h"
#include "game/menu/BookSelect.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuUI.h"
#include "game/menu/Tutorial.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_GallerySelect.h"
#include "game/menu/UIState_Main_Main.h"
#include "game/menu/UIState_Main_Setting.h"
#include "scenes/ChapterScreens.h"
#include "scenes/EngagementObjects.h"
#include "scenes/GameScenes.h"
#include "scenes/SceneButtons.h"
#include "scenes/SceneUI.h"
#include "scenes/SettingsScreen.h"

namespace {

using engine::Color;
using engine::Rect;
using engine::Vec2;

// --- look and layout, in canvas units (1920 x 1080) ------------------------------------------------

constexpr Color kInkColor{0.16f, 0.14f, 0.2f, 1};
constexpr Color kLightInkColor = Color::White();
constexpr float kTitleFontSize = 54;
constexpr float kButtonFontSize = 40;
constexpr float kBookNameFontSize = 32;
constexpr float kHintFontSize = 36;

// The title bar hangs from the top edge; it rests 40 below it and waits 80 above it, so it is at most 80
// tall: a taller bar would show its lower edge over the other screens.
constexpr Vec2 kTitleSize{960, 80};
constexpr float kTitleHiddenY = 80;
// The carousel strip; its buttons are placed from its top-left corner.
constexpr Rect kCarouselRect{0, 200, 1920, 720};
constexpr Vec2 kBookSize{300, 450};
// Counted twice in the content's width, once for each end of the row; the books add
// BookSelect::SlotSpacing for each gap between them.
constexpr float kCarouselEdge = 224;
constexpr Rect kBookNameRect{0, 0, 300, 80};
// The bottom panel rests on the bottom edge and waits 300 below it.
constexpr float kPanelHeight = 200;
// The panel's pivot is on its bottom edge, so at -300 its top edge lies at -300 + 200 = -100,
// which is 100 below the screen.
constexpr float kPanelHiddenY = -300;
// Relative to the panel and centred in it: 780 + 360 / 2 = 960 is half of 1920, and 50 + 100 + 50
// fills the panel's height of 200.
constexpr Rect kGalleryButtonRect{780, 50, 360, 100};
// The side buttons share the top-left corner; the hidden one waits at x -200.
constexpr Vec2 kSideButtonSize{150, 110};
constexpr float kSideButtonY = -24;
// The pivot is the button's left edge, so at -200 a button 150 wide ends at -50, fully off the
// screen.
constexpr float kSideButtonHiddenX = -200;
// The hints: a card over the carousel, above the panel, and over the lone book.
constexpr Rect kHintRects[] = {{1160, 620, 640, 170}, {640, 230, 640, 150}, {1160, 620, 640, 170}};

// The button comes back both inactive and off screen. Showing it therefore takes two changes,
// activating the object and moving its x, as the first-state handler in bind does for the back
// button.
engine::Button* sideButton(engine::Engine& engine, const std::string& name, engine::GameObject* parent,
                           const std::string& sprite) {
    engine::GameObject* object = anchoredObject(engine, name, parent, {0, 1}, {0, 1}, {0, 1},
                                                {kSideButtonHiddenX, kSideButtonY}, kSideButtonSize);
    object->AddComponent<engine::Image>()->sprite = sprite;
    object->SetActive(false);
    auto* button = object->AddComponent<engine::Button>();
    addPressBounce(*button);
    return button;
}

// Every state but the main one offers the way back to the main screen.
void goBack(MenuUI& ui) {
    // The chapter screens are asked first, and a true result means they have dealt with the press,
    // so the settings state must not act on it as well.
    if (ChapterScreens::GoBack(ui))
        return;
    // The cast gives null for no active state and for any state other than the settings one, so
    // the press then does nothing.
    MenuUI::State* state = ui.ActiveState();
    if (auto* setting = dynamic_cast<UIState_Main_Setting*>(state))
        setting->GoToMain();
}

}  // namespace

// FillCarousel names its buttons with this, and the "Book*" entry in Register counts on the same
// prefix, so a change here must be made there too.
std::string MainMenuScene::BookButtonName(int bookID) {
    return "Book" + std::to_string(bookID);
}

// The index of a text is its tutorial stage and also picks its rect from kHintRects. The two lists
// must keep the same order, and a new text needs a new rect, because buildMainScreen loops over
// the texts.
const std::vector<std::string>& MainMenuScene::HintTexts() {
    static const std::vector<std::string> texts{
        "Tap the book to read on",
        "Your illustrations wait in the Gallery",
        "Welcome! Tap a book to choose a chapter",
    };
    return texts;
}

MainMenuScene MainMenuScene::Build(engine::Engine& engine) {
    MainMenuScene built;
    built.scene = engine.ReplaceScenes(GameScenes::MainMenu);
    // The weights are not used here; only the order of the steps counts.
    for (const engine::SceneBuildStep& step : BuildSteps(built))
        step.build(engine);
    return built;
}

// The steps keep the address of the record, not a copy, so it must stay in place until they have
// run. Their order is fixed: buildLayers parents its objects to the canvas that buildMainScreen
// makes, and bind dereferences pointers set by both.
std::vector<engine::SceneBuildStep> MainMenuScene::BuildSteps(MainMenuScene& into) {
    MainMenuScene* built = &into;
    return {
        {1, [built](engine::Engine& engine) { built->buildMainScreen(engine); }},
        {1, [built](engine::Engine& engine) { built->buildLayers(engine); }},
        {0, [built](engine::Engine& engine) { built->bind(engine); }},
    };
}

void MainMenuScene::Register(engine::SceneRegistry& registry) {
    // The record the steps fill in; every load starts it afresh, and the steps keep it alive.
    auto state = std::make_shared<MainMenuScene>();
    // Assigns a blank record into the existing object instead of allocating a new one, because the
    // steps from BuildSteps hold that object's address.
    std::vector<engine::SceneBuildStep> steps{{0, [state](engine::Engine& engine) {
                                                   *state = MainMenuScene();
                                                   state->scene = engine.ActiveScene();
                                               }}};
    // The inner function has only a raw pointer to the record, so each wrapper captures the shared
    // pointer beside it.
    for (engine::SceneBuildStep& step : BuildSteps(*state))
        steps.push_back(
            {step.weight, [state, build = std::move(step.build)](engine::Engine& engine) { build(engine); }});
    registry.Register(GameScenes::MainMenu, std::move(steps));
    // One pattern covers the book buttons, since they are made from the catalogue and their number
    // is not known at this point. The other names must match the ones the builders give their
    // objects.
    std::vector<DeclaredButton> buttons{
        {"Book*", "opens the chapters of that book (Book1, Book2, ...)"},
        {GalleryButtonName, "opens the gallery"},
        {SettingsButtonName, "opens the settings"},
        {BackButtonName, "goes back to the main screen"},
        {SettingsScreen::CloseButtonName, "closes the settings"},
        {SettingsScreen::NotificationToggleName, "switches notifications on or off in the settings"},
        {SettingsScreen::MusicSliderName, "the music volume in the settings, 0 to 1",
         DeclaredButton::Control::Slider},
        {SettingsScreen::SfxSliderName, "the effects volume in the settings, 0 to 1",
         DeclaredButton::Control::Slider},
        {SettingsScreen::FacebookLoginName, "links the account to a Facebook login in the settings"},
        {SettingsScreen::EulaButtonName, "opens the user agreement page from the settings"},
        {SettingsScreen::HelpButtonName, "opens the help page from the settings"},
        {DailyRewardButtonName, "offers the daily reward"}};
    for (DeclaredButton& button : ChapterScreens::Buttons())
        buttons.push_back(std::move(button));
    SceneButtons::Declare(GameScenes::MainMenu, std::move(buttons));
}

void MainMenuScene::buildMainScreen(engine::Engine& engine) {
    canvas = engine::CreateCanvas(engine, "MenuCanvas");
    engine::Image* background = engine::CreateImage(engine, "Background", canvas, {0, 0, 1920, 1080});
    background->sprite = "ui/menu_background";
    background->raycastTarget = false;

    engine::GameObject* carousel = engine::CreateUIObjectAt(engine, "BookCarousel", canvas, kCarouselRect);
    auto* scroll = carousel->AddComponent<engine::ScrollView>();
    // The carousel catches drags over its whole strip.
    auto* dragArea = carousel->AddComponent<engine::Image>();
    dragArea->color = Color::Clear();
    // Anchored and pivoted at its top-left corner, so when FillCarousel widens it, it grows to the
    // right and the first book keeps its place. Until then it is exactly as large as the strip.
    engine::GameObject* content = anchoredObject(engine, "Content", carousel, {0, 1}, {0, 1}, {0, 1}, {0, 0},
                                                 {kCarouselRect.width, kCarouselRect.height});
    scroll->content = rectOf(content);
    // FillCarousel reaches the content through this component's scroll view, so both links must be
    // set before it runs.
    books = carousel->AddComponent<BookSelect>();
    books->scroll = scroll;

    engine::GameObject* title = anchoredObject(engine, "CharacterSelectTitle", canvas, {0.5f, 1}, {0.5f, 1},
                                               {0.5f, 1}, {0, kTitleHiddenY}, kTitleSize);
    title->AddComponent<engine::Image>()->sprite = "ui/menu_title";
    title->GetComponent<engine::Image>()->raycastTarget = false;
    addLabel(engine, title, "Text", {0, 0, kTitleSize.x, kTitleSize.y}, TitleText, kTitleFontSize,
             kLightInkColor);

    // Anchors on the two bottom corners with a width delta of 0 stretch the panel across the whole
    // canvas; only its height is a fixed size.
    engine::GameObject* panel = anchoredObject(engine, "ButtonPanel", canvas, {0, 0}, {1, 0}, {0.5f, 0},
                                               {0, kPanelHiddenY}, {0, kPanelHeight});
    auto* panelImage = panel->AddComponent<engine::Image>();
    panelImage->sprite = "ui/menu_panel";
    panel->SetActive(false);
    galleryButton = engine::CreateButton(engine, GalleryButtonName, panel, kGalleryButtonRect);
    galleryButton->gameObject()->GetComponent<engine::Image>()->sprite = "ui/popup_button";
    addPressBounce(*galleryButton);
    addLabel(engine, galleryButton->gameObject(), "Label",
             {0, 0, kGalleryButtonRect.width, kGalleryButtonRect.height}, "Gallery", kButtonFontSize,
             kLightInkColor);

    tutorial = canvas->AddComponent<Tutorial>();
    engine::GameObject* hints = engine::CreateUIObject(engine, "TutorialHints", canvas);
    const std::vector<std::string>& texts = HintTexts();
    for (std::size_t stage = 0; stage < texts.size(); ++stage) {
        const Rect rect = kHintRects[stage];
        engine::GameObject* hint =
            engine::CreateUIObjectAt(engine, "Hint" + std::to_string(stage), hints, rect);
        auto* group = hint->AddComponent<engine::FadeGroup>();
        // A hint starts transparent, inactive and letting input through, so it cannot cover the
        // books before the tutorial shows it.
        group->alpha = 0;
        group->blocksInput = false;
        auto* card = hint->AddComponent<engine::Image>();
        card->sprite = "ui/menu_hint";
        card->raycastTarget = false;
        // The text is inset by 70 on the left and 30 on the right: in a card 640 wide it runs from
        // 70 to 610.
        addLabel(engine, hint, "Text", {70, 0, rect.width - 100, rect.height}, texts[stage], kHintFontSize,
                 kInkColor);
        hint->SetActive(false);
        // Appended in stage order, so the position in this list is the stage number.
        tutorial->TutorialObjects.emplace_back(group);
    }
    buildRewards(engine);
}

// Creation order is drawing order. The side buttons come after the three layers so that they stay
// on top of the screens built into them; created earlier, they would be covered.
void MainMenuScene::buildLayers(engine::Engine& engine) {
    chapterSelectLayer = engine::CreateUIObject(engine, "ChapterSelectLayer", canvas);
    galleryLayer = engine::CreateUIObject(engine, "GalleryLayer", canvas);
    settingsLayer = engine::CreateUIObject(engine, "SettingsLayer", canvas);
    backButton = sideButton(engine, BackButtonName, canvas, "ui/menu_back");
    settingsButton = sideButton(engine, SettingsButtonName, canvas, "ui/menu_settings");
}

void MainMenuScene::bind(engine::Engine& engine) {
    engine::GameObject* driver = engine.CreateObject("MainMenu");
    // Drags start after the same finger movement whatever the screen's density.
    driver->AddComponent<AdaptiveDragThreshold>();
    engine::GameObject* host = engine.CreateObject("MenuUI");
    mainMenu = driver->AddComponent<MainMenu>();
    mainMenu->BGM = engine::AudioClipLibrary::Resolve(MusicName);
    menuUI = host->AddComponent<MenuUI>();
    // The order of the states is the order of their set-ups.
    mainState = host->AddComponent<UIState_Main_Main>();
    settingState = host->AddComponent<UIState_Main_Setting>();
    // The driver and the state host point at each other, so both components have to exist before
    // either link is set.
    mainMenu->UI = menuUI;
    menuUI->MainMenu = mainMenu;
    menuUI->BookSelect = books;
    // Found by the names given in buildMainScreen; renaming either object there breaks the lookup
    // here.
    menuUI->CharacterSelectTitle = rectOf(canvas->Find("CharacterSelectTitle"));
    menuUI->ButtonPanel = rectOf(canvas->Find("ButtonPanel"));
    menuUI->Backbutton = rectOf(backButton->gameObject());
    menuUI->Settingbutton = rectOf(settingsButton->gameObject());
    mainState->tutorial = tutorial;
    // Receives the whole record, so it runs after the layers, the states and the side buttons are
    // in it. The record's settingPanel is still null at this point.
    chapterScreens = ChapterScreens::Build(engine, *this);
    engine::Handle<UIState_Main_Setting> setting = settingState;
    settingPanel = SettingsScreen::Build(engine, settingsLayer, [setting] {
                       if (setting)
                           setting->GoToMain();
                   }).panel;
    menuUI->SettingPanel = settingPanel;
    // The gallery's backdrop covers the main screen, and the corner would show through it under the
    // gallery's Categories button and last tab.
    std::vector<engine::Handle<engine::FadeGroup>> corner(cornerGroups.begin(), cornerGroups.end());
    // Works on the copy of the corner's groups taken above, so a group added to cornerGroups later
    // would not follow the screens. A null state fails both casts and counts as not being the
    // gallery. Transparency alone would leave the corner pressable, hence the second flag.
    menuUI->StateChanged.Add([corner](MenuUI::State* state) {
        const bool gallery =
            dynamic_cast<UIState_Main_Gallery*>(state) || dynamic_cast<UIState_Main_GallerySelect*>(state);
        for (const auto& group : corner)
            if (engine::FadeGroup* g = group.Get()) {
                g->alpha = gallery ? 0 : 1;
                g->interactable = !gallery;
            }
    });

    // The side buttons start as the main screen wants them before its entry slides them; a menu that
    // opens on another screen (the gallery, back from a CG) shows its way back at once, as leaving the
    // main screen would.
    engine::Handle<engine::RectTransform> back = menuUI->Backbutton;
    // Acts on the first state change only: std::exchange returns true once and clears the flag, so
    // later calls return at once. If that first state is the main one, the flag is spent and the
    // button stays hidden.
    menuUI->StateChanged.Add([back, first = true](MenuUI::State* state) mutable {
        if (!std::exchange(first, false) || dynamic_cast<UIState_Main_Main*>(state))
            return;
        if (engine::RectTransform* rect = back.Get()) {
            rect->anchoredPosition.x = UIState_Main_Main::BackButtonShownX;
            rect->gameObject()->SetActive(true);
        }
    });

    engine::Handle<UIState_Main_Main> main = mainState;
    engine::Handle<MenuUI> ui = menuUI;
    galleryButton->onClick.Add([main] {
        if (main)
            main->GoToGallery();
    });
    settingsButton->onClick.Add([main] {
        if (main)
            main->ShowSettingPopup();
    });
    backButton->onClick.Add([ui] {
        if (ui)
            goBack(*ui);
    });
    EngagementObjects::ReportClicks(*settingsButton, SettingsEventName);
    MainMenuScene* self = this;
    engine::Engine* eng = &engine;
    mainMenu->CatalogueLoaded.Add([self, eng] { self->FillCarousel(*eng); });
}

// Slots follow book IDs, so gaps in the IDs leave gaps in the row: with books 1, 2 and 4 there are
// four elements, and the third stays an empty handle.
void MainMenuScene::FillCarousel(engine::Engine& engine) {
    engine::RectTransform* content = books->scroll ? books->scroll->content.Get() : nullptr;
    if (!content)
        return;
    // Elements can be empty because of such gaps, so each one is checked before its object is
    // destroyed.
    for (auto& old : books->BookButtonObjects)
        if (old)
            engine.Destroy(old->gameObject());
    // resize keeps existing elements, so without this an ID that has left the catalogue would keep
    // its old handle.
    books->BookButtonObjects.clear();

    // The main story books by ID; element i of the carousel is book ID i + 1.
    std::map<int, const Book*> byID;
    // Without a category list the map stays empty and the carousel ends up with no books. IDs of 0
    // or less are dropped because they would give a negative index, and the first of two books
    // with the same ID wins. The map points at the catalogue's own books, which are read only
    // during this call.
    if (const auto& categories = BookList::Instance()->category_list)
        for (const Category& category : *categories)
            if (category.category_id == UIState_Main_Main::CATEGORY_ID)
                for (const Book& book : category.book_list)
                    if (book.book_id > 0)
                        byID.emplace(book.book_id, &book);
    const int count = byID.empty() ? 0 : byID.rbegin()->first;
    // The content is never narrower than the strip. For one book the sum is 2 * 224 + 0 = 448, so
    // 1920 is used; the inner max keeps an empty catalogue from subtracting a slot.
    content->sizeDelta = {
        std::max(kCarouselRect.width, 2 * kCarouselEdge + BookSelect::SlotSpacing * std::max(count - 1, 0)),
        kCarouselRect.height};
    books->BookButtonObjects.resize(static_cast<std::size_t>(count));

    engine::Handle<UIState_Main_Main> main = mainState;
    for (const auto& [bookID, book] : byID) {
        const int index = bookID - 1;
        // The pivot is the book's centre, so the slot gives where the middle of the cover goes,
        // not its corner.
        engine::GameObject* object =
            anchoredObject(engine, BookButtonName(bookID), content->gameObject(), {0, 1}, {0, 1},
                           {0.5f, 0.5f}, BookSelect::Slot(index), kBookSize);
        auto* group = object->AddComponent<engine::FadeGroup>();
        object->AddComponent<engine::Image>()->sprite = book->book_image;
        auto* button = object->AddComponent<engine::Button>();
        addPressBounce(*button);
        // A plain copy, because a structured binding cannot be captured by a lambda in C++17.
        const int id = bookID;
        button->onClick.Add([main, id] {
            if (main)
                main->selectBook(id);
        });
        engine::Image* ribbon = engine::CreateImage(engine, "Ribbon", object, kBookNameRect);
        ribbon->color = {0.16f, 0.1f, 0.2f, 0.7f};
        // Lets a press on the name strip reach the book's button beneath it.
        ribbon->raycastTarget = false;
        addLabel(engine, object, "Name", kBookNameRect, book->book_name, kBookNameFontSize, kLightInkColor);
        books->BookButtonObjects[static_cast<std::size_t>(index)] = group;
    }
}
