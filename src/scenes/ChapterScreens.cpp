/*
 * Assembles chapter selection, the bookshelf's covers, the gallery and the category picker out of
 * engine UI objects. Build first adds the four states to the menu host, because the two builder
 * functions then store templates and toggles in them and bind clicks to them. Panels, lists and
 * rects go into MenuUI instead. Chapter cards, thumbnails and the popup are not built here but
 * described by templates, whose functions make a copy under a given parent. After the build,
 * control comes back through button clicks, toggle changes and GoBack.
 */
#include "scenes/ChapterScreens.h"

#include <array>
#include <functional>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIBuilders.h"
#include "game/menu/ChapterButton.h"
#include "game/menu/ChapterList.h"
#include "game/menu/MenuUI.h"
#include "game/menu/UIState_Main_Bookshelf.h"
#include "game/menu/UIState_Main_ChapterSelect.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_GallerySelect.h"
#include "scenes/MainMenuScene.h"
#include "scenes/PersistentOverlay.h"
#include "scenes/SceneUI.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;

// --- look ----------------------------------------------------------------------------------------

constexpr Color kLightInkColor = Color::White();
// Darkens the whole screen behind the gallery and the picker; the row's frame uses the same tint
// with a lower alpha, so more of the background shows through it.
constexpr Color kPanelColor{0.1f, 0.06f, 0.14f, 0.78f};
constexpr Color kRowColor{0.1f, 0.06f, 0.14f, 0.55f};
// The chapter buttons: playable ones in two alternating roses, completed ones in gold, the rest grey.
constexpr std::array<Color, 2> kPlayableColors{Color{0.78f, 0.42f, 0.5f, 1}, Color{0.66f, 0.36f, 0.56f, 1}};
constexpr Color kCompletedColor{0.82f, 0.64f, 0.32f, 1};
constexpr Color kLockedColor{0.34f, 0.32f, 0.38f, 1};
// Also the fill of the picker's category buttons, while the off colour doubles as the fill of the
// "Categories" button, so a change to either shows outside the tabs too.
constexpr Color kTabOnColor{0.78f, 0.42f, 0.5f, 1};
constexpr Color kTabOffColor{0.28f, 0.22f, 0.32f, 0.9f};
constexpr float kTitleFontSize = 54;
constexpr float kNumberFontSize = 96;
constexpr float kChapterTitleFontSize = 34;
constexpr float kBadgeFontSize = 28;
constexpr float kTabFontSize = 36;
constexpr float kPickerFontSize = 44;

// --- chapter selection ---------------------------------------------------------------------------

// The title bar's centre sits 40 below the top edge when shown and 80 above it when hidden, where the
// whole bar is out of sight.
constexpr Vec2 kTitleSize{960, 80};
// The row's frame, right of the chosen book's cover (which rests in the carousel's first slot) and a
// little below the middle; it opens from its centre.
constexpr Vec2 kFrameSize{1500, 560};
// Offset from the canvas centre: the frame's centre lands at x 960 + 210 = 1170, so its 1500 units
// run from 420 to exactly the right edge at 1920. A wider frame needs a smaller offset.
constexpr Vec2 kFramePosition{210, -60};
constexpr Vec2 kChapterButtonSize{280, 440};
// The three label rects are measured from the card's lower left corner and stack without overlap
// in its 440 units: badge 16 to 66, title 70 to 240, number 250 to 400.
constexpr Rect kNumberRect{0, 250, 280, 150};
constexpr Rect kChapterTitleRect{20, 70, 240, 170};
constexpr Rect kBadgeRect{0, 16, 280, 50};

// --- the gallery ---------------------------------------------------------------------------------

constexpr Rect kGalleryTitleRect{560, 940, 800, 100};
constexpr float kTabY = 800;
constexpr Vec2 kTabSize{300, 90};
constexpr float kTabSpacing = 330;
constexpr Rect kCategoriesButtonRect{1580, 950, 300, 90};
// The thumbnail grid: four 16:9 thumbnails a row under the tabs.
constexpr Rect kGridRect{120, 80, 1680, 680};
constexpr Vec2 kThumbSize{380, 214};
// Cell centres from the grid's top left corner, hence the negative y. With 380-wide thumbnails the
// columns centre on 210, 630, 1050 and 1470, which leaves 40 between neighbours and 20 at either
// side of the 1680-wide grid.
constexpr ChapterList::Grid kThumbGrid{.columns = 4, .first = {210, -130}, .step = {420, 250}};
constexpr Vec2 kPickerButtonSize{560, 120};
constexpr float kPickerTopY = 860;
constexpr float kPickerSpacing = 150;

// A label in the screens' light ink.
engine::RichTextLabel* lightLabel(engine::Engine& engine, GameObject* parent, const std::string& name,
                                  Rect rect, const std::string& text, float size) {
    return addLabel(engine, parent, name, rect, text, size, kLightInkColor);
}

// An object anchored to one point of its parent.
GameObject* pointAnchored(engine::Engine& engine, const std::string& name, GameObject* parent, Vec2 anchor,
                          Vec2 pivot, Vec2 position, Vec2 size) {
    // Passing the same point as lower and upper anchor keeps the object at its given size; it
    // moves with that point of the parent but does not stretch with it.
    return anchoredObject(engine, name, parent, anchor, anchor, pivot, position, size);
}

// A screen-sized group that starts hidden and transparent, for the states to fade in.
engine::FadeGroup* hiddenGroup(engine::Engine& engine, const std::string& name, GameObject* parent) {
    GameObject* object = engine::CreateUIObject(engine, name, parent);
    auto* group = object->AddComponent<engine::FadeGroup>();
    group->alpha = 0;
    // Both the zero alpha and the inactive flag have to be undone before anything shows. Children
    // added later sit under an inactive parent and stay hidden with it.
    object->SetActive(false);
    return group;
}

// One look of a chapter button: a card in its colour with the chapter's number, its title and a badge.
ChapterButtonTemplate chapterButton(engine::Engine& engine, Color color, const std::string& badge) {
    ChapterButtonTemplate made;
    engine::Engine* eng = &engine;
    // The function runs when a copy is made, long after this call has returned, so colour and
    // badge are captured by value: callers pass temporaries for them. The engine is held by
    // pointer and must outlive the template.
    made.button = engine::Template<ChapterButton>([eng, color, badge](GameObject* parent) {
        GameObject* object =
            pointAnchored(*eng, "Chapter", parent, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, kChapterButtonSize);
        object->AddComponent<engine::FadeGroup>();
        auto* card = object->AddComponent<engine::Image>();
        card->color = color;
        auto* button = object->AddComponent<engine::Button>();
        addPressBounce(*button);
        auto* chapter = object->AddComponent<ChapterButton>();
        chapter->button = button;
        chapter->image = card;
        // Number and title start empty because they differ for each copy; whoever makes the copy
        // fills them through these two fields. The badge is the same for every copy of a look, so
        // its text is fixed here and no field keeps it.
        chapter->chapterNumberLabel = lightLabel(*eng, object, "Number", kNumberRect, "", kNumberFontSize);
        chapter->chapterTitleLabel =
            lightLabel(*eng, object, "Title", kChapterTitleRect, "", kChapterTitleFontSize);
        if (!badge.empty())
            lightLabel(*eng, object, "Badge", kBadgeRect, badge, kBadgeFontSize);
        return chapter;
    });
    return made;
}

// A gallery thumbnail: the picture is the CG's, set for each copy.
ChapterButtonTemplate thumbnailButton(engine::Engine& engine) {
    ChapterButtonTemplate made;
    engine::Engine* eng = &engine;
    // Anchored to the parent's top left corner, unlike the chapter card, which hangs from the
    // middle of the left edge; each matches the list grid it is placed by. The number and title
    // labels stay unset, so code that handles a ChapterButton of either kind can't count on them.
    made.button = engine::Template<ChapterButton>([eng](GameObject* parent) {
        GameObject* object =
            pointAnchored(*eng, "Thumbnail", parent, {0, 1}, {0.5f, 0.5f}, {0, 0}, kThumbSize);
        object->AddComponent<engine::FadeGroup>();
        auto* picture = object->AddComponent<engine::Image>();
        auto* chapter = object->AddComponent<ChapterButton>();
        chapter->button = object->AddComponent<engine::Button>();
        chapter->image = picture;
        return chapter;
    });
    return made;
}

// Tints a tab by whether it is on.
class TabLook : public engine::Component {
public:
    engine::Handle<engine::Toggle> toggle;
    engine::Handle<engine::Image> image;

protected:
    // Reads the toggle every frame instead of listening for changes, because the tabs are often
    // switched with SetIsOnWithoutNotify, which a listener would miss.
    void LateUpdate() override {
        if (toggle && image)
            image->color = toggle->IsOn() ? kTabOnColor : kTabOffColor;
    }
};

// Builds the title bar and the row's frame in the chapter select layer, hands them to MenuUI, then
// gives the states their button looks. The layer and the states in `screens` must exist already.
void buildChapterSelect(engine::Engine& engine, MainMenuScene& menu, ChapterScreens& screens, MenuUI& ui) {
    GameObject* layer = menu.chapterSelectLayer;
    // Hung like the main screen's bar, which it takes the place of: wholly on screen when down.
    GameObject* title = pointAnchored(engine, "ChapterSelectTitle", layer, {0.5f, 1}, {0.5f, 1},
                                      {0, UIState_Main_ChapterSelect::TitleHiddenY}, kTitleSize);
    auto* titleImage = title->AddComponent<engine::Image>();
    titleImage->sprite = "ui/menu_title";
    // The bar is decoration, so it lets clicks through to whatever lies beneath it.
    titleImage->raycastTarget = false;
    lightLabel(engine, title, "Text", {0, 0, kTitleSize.x, kTitleSize.y},
               ChapterScreens::ChapterSelectTitleText, kTitleFontSize);

    // The frame opens and closes by its width; the row inside scrolls by drags across the frame.
    GameObject* frame = pointAnchored(engine, "ChapterListRect", layer, {0.5f, 0.5f}, {0.5f, 0.5f},
                                      kFramePosition, kFrameSize);
    frame->AddComponent<engine::Image>()->color = kRowColor;
    // The row scrolls to the player's latest chapter: the chapters before it stay inside the frame.
    frame->AddComponent<engine::RectMask>();
    auto* scroll = frame->AddComponent<engine::ScrollView>();
    GameObject* row = pointAnchored(engine, "ChapterList", frame, {0, 0.5f}, {0, 0.5f}, {0, 0}, kFrameSize);
    // The scroll view moves the row, not the frame. The row is anchored and pivoted at its left
    // edge, so it starts flush with the frame's left side.
    scroll->content = rectOf(row);
    auto* list = row->AddComponent<ChapterList>();
    // One column per possible chapter and a vertical step of 0 keep all the buttons on a single
    // line at the frame's mid-height.
    list->grid = {.columns = UIState_Main_ChapterSelect::MaxChapters,
                  .first = {ChapterButton::RowOrigin, 0},
                  .step = {UIState_Main_ChapterSelect::ButtonSpacing, 0}};
    // Hidden only after its contents are in place; the title bar needs no such step, as it starts
    // out at its hidden height.
    frame->SetActive(false);

    ui.ChapterSelectTitle = rectOf(title);
    ui.ChapterListRect = rectOf(frame);
    ui.ChapterList = list;

    UIState_Main_ChapterSelect* state = screens.chapterSelect;
    for (const Color& color : kPlayableColors)
        state->ChapterTemplates.push_back(chapterButton(engine, color, ""));
    state->CompletedTemplates.push_back(chapterButton(engine, kCompletedColor, "Completed"));
    state->LockedTemplates.push_back(chapterButton(engine, kLockedColor, "Locked"));
    engine::Engine* eng = &engine;
    // Only the recipe is stored; the popup itself is built by PersistentOverlay under the parent
    // given when one is asked for.
    state->chapterPopupTemplate = engine::Template<ChapterModalPopup>(
        [eng](GameObject* parent) { return PersistentOverlay::BuildChapterPopup(*eng, parent); });

    // The bookshelf shows its covers in the same row, each on a card of a chapter button's size.
    screens.bookshelf->CoverTemplate = chapterButton(engine, Color::White(), "");
}

// Builds two sibling panels in the gallery layer, the gallery itself and the category picker, and
// links them: the "Categories" button leads to the picker, and each picker button leads back to
// the gallery with its category.
void buildGallery(engine::Engine& engine, MainMenuScene& menu, ChapterScreens& screens, MenuUI& ui) {
    UIState_Main_Gallery* gallery = screens.gallery;
    UIState_Main_GallerySelect* picker = screens.picker;
    // The click and toggle handlers below keep these handles rather than raw pointers, so that a
    // handler which outlives its state finds the handle empty and does nothing.
    engine::Handle<UIState_Main_Gallery> galleryHandle(gallery);
    engine::Handle<UIState_Main_GallerySelect> pickerHandle(picker);

    engine::FadeGroup* panel = hiddenGroup(engine, "GalleryPanel", menu.galleryLayer);
    GameObject* panelObject = panel->gameObject();
    engine::CreateImage(engine, "Backdrop", panelObject, {0, 0, 1920, 1080})->color = kPanelColor;
    lightLabel(engine, panelObject, "Title", kGalleryTitleRect, ChapterScreens::GalleryTitleText,
               kTitleFontSize);

    engine::Button* categories = engine::CreateButton(engine, ChapterScreens::CategoriesButtonName,
                                                      panelObject, kCategoriesButtonRect);
    categories->gameObject()->GetComponent<engine::Image>()->color = kTabOffColor;
    lightLabel(engine, categories->gameObject(), "Label",
               {0, 0, kCategoriesButtonRect.width, kCategoriesButtonRect.height}, "Categories", kTabFontSize);
    categories->onClick.Add([galleryHandle] {
        if (galleryHandle)
            galleryHandle->GoToGallerySelect();
    });

    // The tabs, one per CG category, indexed by category ID; one is on at a time.
    using TabOperation = void (UIState_Main_Gallery::*)(bool);
    // Indexed by category minus the first ID, so the order must follow the category IDs: category
    // 5 takes entry 5 - 3 = 2, the Bralen operation. A new category needs an entry here and in
    // CategoryTitle.
    const std::array<TabOperation, 5> operations{
        &UIState_Main_Gallery::DravoTabToggle, &UIState_Main_Gallery::MerrikTabToggle,
        &UIState_Main_Gallery::BralenTabToggle, &UIState_Main_Gallery::IskorTabToggle,
        &UIState_Main_Gallery::JorvekTabToggle};
    constexpr int first = UIState_Main_Gallery::DravoCategory;
    constexpr int last = UIState_Main_Gallery::JorvekCategory;
    // Sized so that a category ID is the index itself. With IDs 3 to 7 that makes eight entries,
    // of which 0 to 2 stay null; code that walks the list has to skip them.
    gallery->TabToggles.assign(last + 1, nullptr);
    for (int category = first; category <= last; ++category) {
        // Centres the row of tabs: (1920 - 330 * 4 - 300) / 2 = 150 for the first, then 480, 810,
        // 1140 and 1470. The last ends at 1770, 150 short of the right edge.
        const float x =
            (1920 - kTabSpacing * (last - first) - kTabSize.x) / 2 + kTabSpacing * (category - first);
        const Rect rect{x, kTabY, kTabSize.x, kTabSize.y};
        // The tab's state is its toggle's; a click (or a press by name) on its button turns it on.
        engine::Button* button =
            engine::CreateButton(engine, ChapterScreens::TabName(category), panelObject, rect);
        auto* image = button->gameObject()->GetComponent<engine::Image>();
        auto* tab = button->gameObject()->AddComponent<engine::Toggle>();
        // The button on the same object takes the click. Were the toggle to react as well, one
        // click would reach it twice and could switch the tab straight off again; setting it from
        // code still works.
        tab->interactable = false;
        engine::Handle<engine::Toggle> pressed(tab);
        button->onClick.Add([pressed] {
            if (pressed)
                pressed->SetIsOn(true);
        });
        auto* look = button->gameObject()->AddComponent<TabLook>();
        look->toggle = tab;
        look->image = image;
        lightLabel(engine, button->gameObject(), "Label", {0, 0, rect.width, rect.height},
                   ChapterScreens::CategoryTitle(category), kTabFontSize);
        gallery->TabToggles[static_cast<std::size_t>(category)] = tab;
    }
    // The first category starts on. This is done silently and before the listeners are added, so
    // building the panel runs no tab operation.
    gallery->TabToggles[first]->SetIsOnWithoutNotify(true);
    // A second pass, because each listener needs handles to all the other tabs, and those exist
    // only once the first loop is done.
    for (int category = first; category <= last; ++category) {
        engine::Handle<engine::Toggle> tab = gallery->TabToggles[static_cast<std::size_t>(category)];
        std::vector<engine::Handle<engine::Toggle>> others;
        for (int other = first; other <= last; ++other)
            if (other != category)
                others.push_back(gallery->TabToggles[static_cast<std::size_t>(other)]);
        const TabOperation operation = operations[static_cast<std::size_t>(category - first)];
        // Keeps the tabs exclusive. Turning Merrik on while Dravo is on switches Dravo off
        // silently and then runs only Merrik's operation, with true. An operation gets false only
        // if its tab is turned off while another one is on.
        tab->onValueChanged.Add([galleryHandle, tab, others, operation](bool on) {
            if (on) {
                // Silent, since a notification would enter the other tab's own listener, which
                // would see this tab on and run its operation with false in the middle of the
                // switch.
                for (const auto& other : others)
                    if (other)
                        other->SetIsOnWithoutNotify(false);
            } else if (tab) {
                // Some tab is always on.
                bool anyOn = false;
                for (const auto& other : others)
                    anyOn = anyOn || (other && other->IsOn());
                if (!anyOn) {
                    // Undoes the change without notifying, which would otherwise run this listener
                    // again with true. The early return keeps the gallery from hearing of a
                    // switch-off that did not last.
                    tab->SetIsOnWithoutNotify(true);
                    return;
                }
            }
            if (galleryHandle)
                (galleryHandle.Get()->*operation)(on);
        });
    }

    GameObject* grid = engine::CreateUIObjectAt(engine, "CGSelect", panelObject, kGridRect);
    // Anchor and pivot are both the top left corner, the origin that kThumbGrid's positions count
    // from.
    GameObject* thumbs = pointAnchored(engine, "CGChapterList", grid, {0, 1}, {0, 1}, {0, 0},
                                       {kGridRect.width, kGridRect.height});
    auto* cgList = thumbs->AddComponent<ChapterList>();
    cgList->grid = kThumbGrid;
    gallery->ChapterTemplate = thumbnailButton(engine);

    engine::FadeGroup* pickerGroup = hiddenGroup(engine, "GallerySelect", menu.galleryLayer);
    GameObject* pickerObject = pickerGroup->gameObject();
    engine::CreateImage(engine, "Backdrop", pickerObject, {0, 0, 1920, 1080})->color = kPanelColor;
    for (int category = first; category <= last; ++category) {
        // Centred at x (1920 - 560) / 2 = 680 and stacked downwards, since y grows upwards: 860,
        // 710, 560, 410 and 260, with 30 between the 120-high buttons.
        const Rect rect{(1920 - kPickerButtonSize.x) / 2, kPickerTopY - kPickerSpacing * (category - first),
                        kPickerButtonSize.x, kPickerButtonSize.y};
        engine::Button* button =
            engine::CreateButton(engine, ChapterScreens::CategoryButtonName(category), pickerObject, rect);
        button->gameObject()->GetComponent<engine::Image>()->color = kTabOnColor;
        lightLabel(engine, button->gameObject(), "Label", {0, 0, rect.width, rect.height},
                   ChapterScreens::CategoryTitle(category), kPickerFontSize);
        // The category is copied into the handler, as the loop variable is gone by the time of a
        // click.
        button->onClick.Add([pickerHandle, category] {
            if (pickerHandle)
                pickerHandle->GoToGallery(category);
        });
    }

    ui.GalleryPanel = panel;
    ui.CGChapterList = cgList;
    ui.CGSelect = rectOf(grid);
    ui.GallerySelect = pickerGroup;
}

}  // namespace

// The prefix is repeated as a literal pattern in Buttons, as is the one in CategoryButtonName;
// change them together or presses by name no longer match the declared list.
std::string ChapterScreens::TabName(int categoryID) {
    return "GalleryTab" + std::to_string(categoryID);
}

std::string ChapterScreens::CategoryButtonName(int categoryID) {
    return "GalleryCategory" + std::to_string(categoryID);
}

// The ID is shifted to start at 0, so 3 gives "Dravo" and 7 gives "Jorvek". IDs outside that
// range, such as 2 (index -1) or 8 (index 5), give an empty string.
std::string ChapterScreens::CategoryTitle(int categoryID) {
    static const std::array<const char*, 5> names{"Dravo", "Merrik", "Bralen", "Iskor", "Jorvek"};
    const int index = categoryID - UIState_Main_Gallery::DravoCategory;
    return index >= 0 && index < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                : std::string();
}

// Needs the menu's MenuUI and its chapter select and gallery layers in place, as they are used
// without a check. The returned pointers do not own the states; those belong to the menu host.
ChapterScreens ChapterScreens::Build(engine::Engine& engine, MainMenuScene& menu) {
    ChapterScreens screens;
    MenuUI& ui = *menu.menuUI;
    GameObject* host = ui.gameObject();
    // The order of the states is the order of their set-ups: the chapter names, the covers, the
    // thumbnails.
    screens.chapterSelect = host->AddComponent<UIState_Main_ChapterSelect>();
    screens.bookshelf = host->AddComponent<UIState_Main_Bookshelf>();
    screens.gallery = host->AddComponent<UIState_Main_Gallery>();
    screens.picker = host->AddComponent<UIState_Main_GallerySelect>();
    buildChapterSelect(engine, menu, screens, ui);
    buildGallery(engine, menu, screens, ui);
    return screens;
}

// A trailing star stands for the part of a name that varies. The chapter buttons' "bk" names are
// not set by the templates here, which call their objects "Chapter" and "Thumbnail".
std::vector<DeclaredButton> ChapterScreens::Buttons() {
    return {{"bk*", "a chapter of chapter selection, or a CG of the gallery (bk1_ch3: book 1, chapter 3)"},
            {"GalleryTab*", "lists a CG category in the gallery (GalleryTab3 ... GalleryTab7)"},
            {CategoriesButtonName, "opens the gallery's category picker"},
            {"GalleryCategory*", "opens the gallery on a category (GalleryCategory3 ... GalleryCategory7)"}};
}

// Tests the active state against the four types in turn and sends a match to the main screen, the
// picker included, which does not stop at the gallery. With no active state each cast yields null
// and the result is false. A further screen needs its own branch.
bool ChapterScreens::GoBack(MenuUI& ui) {
    MenuUI::State* state = ui.ActiveState();
    if (auto* chapterSelect = dynamic_cast<UIState_Main_ChapterSelect*>(state))
        chapterSelect->GoToMain();
    else if (auto* bookshelf = dynamic_cast<UIState_Main_Bookshelf*>(state))
        bookshelf->GoToMain();
    else if (auto* gallery = dynamic_cast<UIState_Main_Gallery*>(state))
        gallery->GoToMain();
    else if (auto* picker = dynamic_cast<UIState_Main_GallerySelect*>(state))
        picker->GoToMain();
    else
        return false;
    return true;
}
