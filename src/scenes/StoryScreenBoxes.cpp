/*
 * Builds the five dialogue boxes of the story screen in code and hands them to the scene's
 * dialogue box manager. Each box builder follows the same path: make an inactive, transparent root
 * that fills the canvas, add images and texts under it, attach the box component, assign its
 * fields, then activate the root. Message bubbles are the exception, since the message box gets a
 * template that makes them on demand. Build runs the builders in draw order and then lists the
 * boxes with the manager.
 */
#include "scenes/StoryScreenBoxes.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/text/AsideDialogueBox.h"
#include "game/text/ChatDialogueBox.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/DimmedDialogueBox.h"
#include "game/text/IMDialogueBox.h"
#include "game/text/IMMessageBox.h"
#include "game/text/TextChoiceButton.h"
#include "game/text/TextDisplay.h"
#include "scenes/HouseText.h"
#include "scenes/SceneUI.h"

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using TextProcessorSystem::TextDisplay;

namespace {

// Layout, in canvas units from the lower-left corner.
constexpr Rect kBottomBoxRect{60, 30, 1800, 300};
// Sits inside the bottom box with 70 units free at each side (130 - 60 and 1860 - 1790). Its top
// at 260 stays 30 below the name plate, which starts at 290.
constexpr Rect kSpeechRect{130, 60, 1660, 200};
// Straddles the bottom box's top edge at 330: the plate spans 290 to 380, so 40 units overlap the
// box and 50 stand above it.
constexpr Rect kNamePlateRect{110, 290, 460, 90};
// Taller than the speech area because narration has no name plate to keep clear of: it spans 60 to
// 300, an even 30 from the box's bottom and top.
constexpr Rect kAsideTextRect{130, 60, 1660, 240};
// Centred on (960, 540): 260 + 700 and 240 + 300. The bottom box shares that horizontal centre, 60
// + 900.
constexpr Rect kDimmedTextRect{260, 240, 1400, 600};
constexpr float kSpeechFontSize = 40;
constexpr float kDimmedFontSize = 44;
constexpr Color kInkColor{0.16f, 0.14f, 0.2f, 1};
constexpr Color kNamePlateColor{126 / 255.0f, 235 / 255.0f, 249 / 255.0f, 1};
constexpr Color kDimColor{0, 0, 0, 0.7f};

// The bubble: its body is kBubbleBodyWidth wide and grows up from the bubble's bottom edge, with the
// icon hanging from the body's top.
constexpr Vec2 kBubbleSize{1400, 216};
// Centred in the 1400-wide bubble, the body leaves 280 free on each side, more than the icon's
// width of 180.
constexpr float kBubbleBodyWidth = 840;
constexpr float kBubblePadding = 24;
constexpr Vec2 kBubbleShadowOffset{8, -8};
constexpr Vec2 kIconSize{180, 180};
constexpr float kBubbleFontSize = 38;
constexpr Color kShadowColor{0, 0, 0, 0.25f};

// The choice box: two options side by side, centred on the screen's middle. A text plate sits at its
// local height (15 text-only, 135 above a picture) over the option's centre; a picture fills the frame
// below it. Rectangles are measured from the option's lower-left corner.
constexpr Rect kChoiceOptionRects[] = {{190, 280, 700, 520}, {1030, 280, 700, 520}};
constexpr Vec2 kChoicePlateSize{680, 110};
// The frame is centred in the 700-wide option, with 30 free on each side. The picture below is a
// child of the frame, so its rectangle counts from the frame's corner and leaves a 20-unit border
// all round. The text, price, share and timer rectangles count from the plate's corner in the same
// way.
constexpr Rect kChoiceFrameRect{30, 10, 640, 330};
constexpr Rect kChoicePictureRect{20, 20, 600, 290};
// Between the plate's hearts and inside its border.
constexpr Rect kChoiceTextRect{66, 17, 548, 76};
constexpr Rect kChoicePriceRect{560, 30, 100, 50};
// The negative y hangs this line under the plate: it spans -44 to -4, so 4 units separate it from
// the plate's bottom edge.
constexpr Rect kChoiceShareRect{40, -44, 600, 40};
// Sticks out 36 units past the plate's left edge, and is centred on its height: 15 + 40 is half of
// 110.
constexpr Rect kChoiceTimerRect{-36, 15, 80, 80};
constexpr float kChoiceFontSize = 36;
constexpr float kChoiceSmallFontSize = 28;
constexpr Color kChoiceDimColor{0, 0, 0, 0.55f};
constexpr Color kChoicePriceColor{0.77f, 0.35f, 0.53f, 1};

// Picks the HouseText setup that addDisplay applies. Narration, dimmed text and message bubbles
// count as Speech too; only the name on the chat box's plate uses Name.
enum class DisplayRole { Speech, Name };

// A box's root fills the canvas and starts transparent; the pointer passes through it.
GameObject* makeBoxRoot(engine::Engine& engine, const std::string& name, GameObject* parent,
                        engine::FadeGroup** group) {
    GameObject* root = engine::CreateUIObject(engine, name, parent);
    // Configured while inactive, so that the box's first OnEnable sees its fields.
    root->SetActive(false);
    *group = root->AddComponent<engine::FadeGroup>();
    (*group)->alpha = 0;
    (*group)->blocksInput = false;
    // Returned still inactive: the caller has to activate it, and only after the box component is
    // attached and its fields are assigned.
    return root;
}

// Images made here ignore the pointer, so decoration doesn't keep clicks from the tap area beneath
// the boxes. An image that should take presses has to turn raycastTarget back on, as the choice's
// picture frame does.
engine::Image* makeImage(engine::Engine& engine, const std::string& name, GameObject* parent, Rect rect,
                         std::string sprite, Color color = Color::White()) {
    engine::Image* image = engine::CreateImage(engine, name, parent, rect);
    image->sprite = std::move(sprite);
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// Puts the label and the TextDisplay that drives it on the same object and links them. The object
// needs its rectangle already, because nothing here sets a position or size.
TextDisplay* addDisplay(GameObject* object, DisplayRole role, float fontSize, engine::TextAlignment alignment,
                        Color color) {
    auto* label = object->AddComponent<engine::RichTextLabel>();
    label->SetFontSize(fontSize);
    label->SetAlignment(alignment);
    label->color = color;
    label->raycastTarget = false;
    auto* display = object->AddComponent<TextDisplay>();
    display->messageText = label;
    if (role == DisplayRole::Speech)
        HouseText::ConfigureSpeechDisplay(*display);
    else
        HouseText::ConfigureNameDisplay(*display);
    return display;
}

// For text at a fixed rectangle. Text that fills its parent, such as the name on its plate or a
// bubble's message, goes straight to addDisplay instead.
TextDisplay* makeLabel(engine::Engine& engine, const std::string& name, GameObject* parent, Rect rect,
                       DisplayRole role, float fontSize, engine::TextAlignment alignment, Color color) {
    return addDisplay(engine::CreateUIObjectAt(engine, name, parent, rect), role, fontSize, alignment, color);
}

ChatDialogueBox* buildChat(engine::Engine& engine, GameObject* parent) {
    engine::FadeGroup* group = nullptr;
    GameObject* root = makeBoxRoot(engine, "ChatDialogueBox", parent, &group);
    makeImage(engine, "Background", root, kBottomBoxRect, "ui/chat_box");
    TextDisplay* speech = makeLabel(engine, "Speech", root, kSpeechRect, DisplayRole::Speech, kSpeechFontSize,
                                    engine::TextAlignment::TopLeft, kInkColor);

    engine::Image* plate =
        makeImage(engine, "NamePlate", root, kNamePlateRect, "ui/name_plate", kNamePlateColor);
    // The plate has a fade group of its own besides the root's, so it can stay hidden while the
    // box shows. Both start at alpha 0, and both have to be raised before a name is seen.
    auto* plateGroup = plate->gameObject()->AddComponent<engine::FadeGroup>();
    plateGroup->alpha = 0;
    plateGroup->blocksInput = false;
    TextDisplay* name =
        addDisplay(engine::CreateUIObject(engine, "Name", plate->gameObject()), DisplayRole::Name,
                   kSpeechFontSize, engine::TextAlignment::Middle, kInkColor);

    auto* box = root->AddComponent<ChatDialogueBox>();
    box->fadeGroup = group;
    box->titleBackgroundFadeGroup = plateGroup;
    box->titleText = name;
    box->titleBGImage = plate;
    box->contentText = speech;
    root->SetActive(true);
    return box;
}

// Shares the chat box's place on screen but has its own background sprite, and centres its text
// instead of starting it at the top left.
AsideDialogueBox* buildAside(engine::Engine& engine, GameObject* parent) {
    engine::FadeGroup* group = nullptr;
    GameObject* root = makeBoxRoot(engine, "AsideDialogueBox", parent, &group);
    makeImage(engine, "Background", root, kBottomBoxRect, "ui/aside_box");
    auto* box = root->AddComponent<AsideDialogueBox>();
    box->fadeGroup = group;
    box->contentText = makeLabel(engine, "Narration", root, kAsideTextRect, DisplayRole::Speech,
                                 kSpeechFontSize, engine::TextAlignment::Middle, kInkColor);
    root->SetActive(true);
    return box;
}

DimmedDialogueBox* buildDimmed(engine::Engine& engine, GameObject* parent) {
    engine::FadeGroup* group = nullptr;
    GameObject* root = makeBoxRoot(engine, "DimmedDialogueBox", parent, &group);
    engine::Image* dim = makeImage(engine, "Dim", root, {}, "", kDimColor);
    // Stretched rather than given a fixed rectangle, so the dimming covers the whole canvas at any
    // size. It is created before the text and therefore draws beneath it.
    dim->gameObject()->GetComponent<engine::RectTransform>()->StretchToParent();
    auto* box = root->AddComponent<DimmedDialogueBox>();
    box->fadeGroup = group;
    box->contentText = makeLabel(engine, "Text", root, kDimmedTextRect, DisplayRole::Speech, kDimmedFontSize,
                                 engine::TextAlignment::Middle, Color::White());
    root->SetActive(true);
    return box;
}

// For objects from CreateObject, which get their RectTransform here. With equal anchors sizeDelta
// is the size itself; where the anchors span the parent it is added to the parent's size, so 0
// means exactly as wide as the parent.
engine::RectTransform* addRect(GameObject* object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                               Vec2 sizeDelta) {
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->pivot = pivot;
    rect->sizeDelta = sizeDelta;
    return rect;
}

// A label without a TextDisplay, since the choice option's fields hold the labels directly.
engine::RichTextLabel* makePlainLabel(engine::Engine& engine, const std::string& name, GameObject* parent,
                                      Rect rect, float fontSize, Color color) {
    auto* label = engine::CreateUIObjectAt(engine, name, parent, rect)->AddComponent<engine::RichTextLabel>();
    label->SetFontSize(fontSize);
    label->SetAlignment(engine::TextAlignment::Middle);
    label->color = color;
    label->raycastTarget = false;
    return label;
}

TextChoiceButton* buildChoiceOption(engine::Engine& engine, const std::string& name, GameObject* parent,
                                    Rect rect) {
    // The option is pressed through its plate and its picture frame, not the empty space around them.
    engine::Button* button = engine::CreateButton(engine, name, parent, rect);
    GameObject* root = button->gameObject();
    auto* hit = root->GetComponent<engine::Image>();
    // The button's own image covers the whole 700 by 520 rectangle. It is made invisible and deaf
    // to the pointer, so that the gaps around plate and frame don't count as the option.
    hit->color = Color::Clear();
    hit->raycastTarget = false;
    auto* option = root->AddComponent<TextChoiceButton>();

    engine::Image* frame = makeImage(engine, "PictureFrame", root, kChoiceFrameRect, "ui/choice_frame");
    frame->raycastTarget = true;
    option->ImagechoiceBackgroundObject = frame->gameObject();
    option->ChoiceImage = makeImage(engine, "Picture", frame->gameObject(), kChoicePictureRect, "");
    // Options start text-only: the frame is hidden and the plate below sits at its height without
    // a picture. The two belong together, so showing a picture also means raising the plate.
    frame->gameObject()->SetActive(false);

    // Made with CreateImage and not makeImage, which would turn off the pointer hits the plate
    // needs. It comes after the frame so that it draws on top: above a picture, the share line
    // reaches down to 296 and overlaps the picture, whose top is at 320.
    engine::Image* plate = engine::CreateImage(engine, "TextPlate", root, {});
    plate->sprite = "ui/choice_plate";
    auto* plateRect = plate->gameObject()->GetComponent<engine::RectTransform>();
    // Anchored and pivoted at the option's centre, 260 up, so anchoredPosition.y is the plate's
    // height over that centre. At 15 the plate spans 220 to 330; at 135 it spans 340 to 450 and
    // rests exactly on the frame's top edge at 340.
    plateRect->anchorMin = plateRect->anchorMax = plateRect->pivot = {0.5f, 0.5f};
    plateRect->sizeDelta = kChoicePlateSize;
    plateRect->anchoredPosition = {0, TextChoiceButton::PlateHeightWithoutPicture};
    option->TextchoiceBackgroundObject = plate->gameObject();
    option->contentText =
        makePlainLabel(engine, "Text", plate->gameObject(), kChoiceTextRect, kChoiceFontSize, kInkColor);
    // Takes the same font size and rectangle as the label above; if one changes, the other must
    // follow.
    fitLabelText(*option->contentText.Get(), kChoiceFontSize,
                 {kChoiceTextRect.width, kChoiceTextRect.height});
    option->gemLabel = makePlainLabel(engine, "Price", plate->gameObject(), kChoicePriceRect,
                                      kChoiceSmallFontSize, kChoicePriceColor);
    option->percentageText = makePlainLabel(engine, "Share", plate->gameObject(), kChoiceShareRect,
                                            kChoiceSmallFontSize, Color::White());
    // The countdown ring shows only while a timer runs it down.
    engine::Image* timer =
        makeImage(engine, "Timer", plate->gameObject(), kChoiceTimerRect, "ui/choice_timer");
    timer->fillMethod = engine::FillMethod::Radial360;
    // A radial fill of 0 draws nothing, which keeps the ring out of sight without deactivating its
    // object.
    timer->SetFillAmount(0);
    option->TimerDisplayImage = timer;
    return option;
}

ChoiceDialogueBox* buildChoice(engine::Engine& engine, GameObject* parent) {
    engine::FadeGroup* group = nullptr;
    GameObject* root = makeBoxRoot(engine, "ChoiceDialogueBox", parent, &group);
    // Created before the options so that it darkens what lies behind them and not the options
    // themselves. It starts inactive and is handed to the box to switch on.
    engine::Image* dimmer = makeImage(engine, "Dimmer", root, {}, "", kChoiceDimColor);
    dimmer->gameObject()->GetComponent<engine::RectTransform>()->StretchToParent();
    dimmer->gameObject()->SetActive(false);
    auto* box = root->AddComponent<ChoiceDialogueBox>();
    box->fadeGroup = group;
    box->ImageChoiceDimmer = dimmer->gameObject();
    box->LeftButton = buildChoiceOption(engine, "LeftOption", root, kChoiceOptionRects[0]);
    box->RightButton = buildChoiceOption(engine, "RightOption", root, kChoiceOptionRects[1]);
    root->SetActive(true);
    return box;
}

// Nests three rectangles: the bubble's root, the body and its content. Shadow, background, text
// and icon all hang from the content, so they move and resize with it.
IMMessageBox* buildBubble(engine::Engine& engine, GameObject* parent) {
    GameObject* root = engine.CreateObject("MessageBubble", parent);
    addRect(root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, kBubbleSize);

    GameObject* body = engine.CreateObject("Box", root);
    // Height starts at 0. With anchor and pivot on the bottom edge, a larger sizeDelta.y pushes
    // only the top upward, so the bubble grows without shifting its base.
    engine::RectTransform* boxRect = addRect(body, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {kBubbleBodyWidth, 0});
    GameObject* content = engine.CreateObject("Content", body);
    // Follows the body's width, 840, but not its height: both vertical anchors are at the bottom,
    // so the height has to be set through contentRect.
    engine::RectTransform* contentRect = addRect(content, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0});

    // Added to a stretched rectangle, this makes it 48 larger each way, 24 per side: a content 840
    // wide gets a background 888 wide. The text keeps the content's size, which gives it its
    // padding.
    const Vec2 padded{2 * kBubblePadding, 2 * kBubblePadding};
    engine::Image* shadow = makeImage(engine, "Shadow", content, {}, "ui/bubble_shadow", kShadowColor);
    auto* shadowRect = shadow->gameObject()->GetComponent<engine::RectTransform>();
    shadowRect->StretchToParent();
    // Centred pivots, so that mirroring a right-hand bubble turns it in place.
    shadowRect->pivot = {0.5f, 0.5f};
    shadowRect->sizeDelta = padded;
    shadowRect->anchoredPosition = kBubbleShadowOffset;
    engine::Image* background = makeImage(engine, "Background", content, {}, "ui/bubble");
    auto* backgroundRect = background->gameObject()->GetComponent<engine::RectTransform>();
    backgroundRect->StretchToParent();
    backgroundRect->pivot = {0.5f, 0.5f};
    backgroundRect->sizeDelta = padded;

    TextDisplay* text = addDisplay(engine::CreateUIObject(engine, "Text", content), DisplayRole::Speech,
                                   kBubbleFontSize, engine::TextAlignment::TopLeft, kInkColor);

    GameObject* iconObject = engine.CreateObject("Icon", content);
    // Pinned by its top edge to the content's top, so it rises as the content grows. With content
    // 200 high, the icon spans 20 to 200.
    addRect(iconObject, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, kIconSize);
    auto* icon = iconObject->AddComponent<engine::Image>();
    icon->raycastTarget = false;

    auto* bubble = root->AddComponent<IMMessageBox>();
    bubble->contentText = text;
    bubble->boxRect = boxRect;
    bubble->contentRect = contentRect;
    bubble->Icon = icon;
    bubble->BGShadow = shadowRect;
    bubble->BGSprite = background;
    // Comes last, once every part of the bubble has been assigned.
    bubble->SetDirection(true);
    return bubble;
}

// Creates no bubbles itself. The box gets an empty holder and a template whose function builds one
// bubble under whatever parent it is given.
IMDialogueBox* buildIM(engine::Engine& engine, GameObject* parent) {
    engine::FadeGroup* group = nullptr;
    GameObject* root = makeBoxRoot(engine, "IMDialogueBox", parent, &group);
    GameObject* holder = engine::CreateUIObject(engine, "MessageHolder", root);
    auto* box = root->AddComponent<IMDialogueBox>();
    box->fadeGroup = group;
    box->messageBoxsHolderRect = holder->GetComponent<engine::RectTransform>();
    // The template keeps this pointer after the function returns, so the engine must outlive the
    // box.
    engine::Engine* eng = &engine;
    box->messageBoxTemplate = engine::Template<IMMessageBox>(
        [eng](GameObject* bubbleParent) { return buildBubble(*eng, bubbleParent); });
    root->SetActive(true);
    return box;
}

}  // namespace

StoryScreenBoxes StoryScreenBoxes::Build(engine::Engine& engine, GameObject* canvas) {
    StoryScreenBoxes built;
    // Only the scene being built: another scene's manager ends with that scene.
    if (engine::Scene* scene = canvas->GetScene())
        for (auto& root : scene->Roots())
            if (!built.manager)
                built.manager = root->GetComponentInChildren<DialogueBoxManager>(true);
    // Reached with no manager when the scene holds none or the canvas has no scene. The new one
    // gets an object without a parent, so it isn't part of the canvas.
    if (!built.manager)
        built.manager = engine.CreateObject("DialogueBoxManager")->AddComponent<DialogueBoxManager>();

    GameObject* layer = engine::CreateUIObject(engine, "DialogueBoxes", canvas);
    built.layer = layer;
    // Sibling order is draw order: a message thread that stays on screen lies beneath the other boxes,
    // and the dimmed box darkens it too.
    built.im = buildIM(engine, layer);
    built.dimmed = buildDimmed(engine, layer);
    built.aside = buildAside(engine, layer);
    built.chat = buildChat(engine, layer);
    // Built last, so the options draw over every other box.
    built.choice = buildChoice(engine, layer);

    // Boxes are appended to whatever the manager already lists, so a second Build in the same
    // scene would add a second set. The order here is independent of the draw order above.
    auto& dialogs = built.manager->AvailableDialogs;
    dialogs.push_back(built.chat);
    dialogs.push_back(built.aside);
    dialogs.push_back(built.dimmed);
    dialogs.push_back(built.im);
    dialogs.push_back(built.choice);
    return built;
}
