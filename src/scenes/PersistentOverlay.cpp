/*
 * Builds the overlays that lie above the game's scenes: popups, the notification bar, the loading
 * overlay and a full-screen ad video. It also tells callers whether one of them is taking the
 * player's taps. PersistentOverlay::Build looks up each overlay and creates it if it is not there,
 * so repeated calls return the same objects. The builders make a canvas with its own sort order,
 * place widgets on it and hand them to the component that runs them; the popup manager instead
 * receives functions that build a popup under a given parent. The label, image and button helpers
 * in between are shared with other screens.
 */
#include "scenes/PersistentOverlay.h"

#include "scenes/SceneUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Template.h"
#include "engine/ads/AdScreen.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/content/LoadingBar.h"
#include "game/menu/ChapterModalPopup.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NotificationBar.h"
#include "game/popup/PopupManager.h"
#include "game/popup/PromptPopup.h"
#include "scenes/AdVideoView.h"

using engine::Color;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;

namespace {

// --- look ------------------------------------------------------------------------------------------

constexpr Color kInkColor{0.16f, 0.14f, 0.2f, 1};
constexpr Color kButtonInkColor = Color::White();
constexpr Color kPlaceholderColor{0.55f, 0.5f, 0.58f, 1};
constexpr Color kBackdropColor{0.08f, 0.04f, 0.1f, 0.55f};
constexpr float kTitleFontSize = 50;
constexpr float kContentFontSize = 38;
constexpr float kButtonFontSize = 40;

// --- popups: a panel in the middle of the screen over a dimmed backdrop ------------------------------

constexpr Rect kPanelRect{460, 270, 1000, 540};
// Between the hearts at the ends of the panel's title bar.
constexpr Rect kTitleRect{585, 690, 750, 80};
// Popup parts are children of a root that fills the screen, so these rects are in canvas units and
// not relative to the panel. The panel spans 460 to 1460, and the content, from 520 to 1400,
// leaves 60 free on each side.
constexpr Rect kContentRect{520, 420, 880, 260};
// A prompt's message is one short strip from 610 to 690, which leaves 40 between it and the top of
// the input field at 570.
constexpr Rect kPromptContentRect{520, 610, 880, 80};
constexpr Rect kFieldRect{560, 470, 800, 100};
// Relative to the field: the text runs from 30 to 770 in a field 800 wide, so 30 stays free at
// both ends.
constexpr Rect kFieldTextRect{30, 0, 740, 100};
constexpr Rect kSingleButtonRect{780, 310, 360, 100};
constexpr Rect kNegativeButtonRect{540, 310, 360, 100};
// The pair sits evenly in the panel: the left button starts 80 after the panel's left side, this
// one ends at 1380, 80 before its right side, and 120 lies between them.
constexpr Rect kPositiveButtonRect{1020, 310, 360, 100};
// A popup button is 360 by 100, so its text keeps 30 clear at each side and 10 above and below.
constexpr Vec2 kPopupButtonTextRoom{300, 80};
// Overhangs the panel's top-left corner, which is at 460, 810: the badge starts 40 to the left of
// it and ends 40 above it.
constexpr Rect kChapterBadgeRect{420, 740, 140, 110};
constexpr Rect kPriceRect{1300, 750, 200, 90};

// --- the notification bar: parked above the top edge, it slides down into view ---------------------

constexpr Vec2 kNoticeBarSize{1400, 264};
constexpr Vec2 kNoticeIconSize{100, 100};
// Measured from the middle of the screen, so the icon's centre is at 960 - 580 = 380 and its right
// edge at 430. The bar starts at 260 and its text at 260 + 200 = 460, which leaves 30 between icon
// and text.
constexpr float kNoticeIconX = -580;
// The text sits in the part of the bar that shows, beside the icon.
constexpr Rect kNoticeTextRect{200, 12, 1150, 150};
constexpr float kNoticeFontSize = 36;

// --- the loading overlay -------------------------------------------------------------------------

// A dark band behind the bar and its texts keeps them readable over any picture.
constexpr Rect kBarBackingRect{0, 30, 1920, 170};
constexpr Color kBarBackingColor{0.08f, 0.04f, 0.1f, 0.45f};
constexpr Rect kBarFrameRect{360, 70, 1200, 56};
// The frame shrunk by 8 on each side: 368 = 360 + 8, 1184 = 1200 - 16 and 40 = 56 - 16. A change
// to the frame needs the same change here.
constexpr Rect kBarFillRect{368, 78, 1184, 40};
constexpr Rect kBarPercentageRect{1580, 60, 200, 76};
constexpr Rect kBarLabelRect{360, 130, 1200, 50};
constexpr Rect kIconRect{1740, 50, 120, 120};
constexpr float kLoadingFontSize = 32;
constexpr const char* kDefaultLoadingPictures[] = {"ui/loading_lanterns", "ui/loading_hearts"};
// One sweep of the busy icon's ring.
constexpr double kIconSweepSeconds = 1.2;

// Shows an input field's text in a label, or its placeholder hint in a paler ink while it is empty.
class FieldTextView : public engine::Component {
public:
    engine::Handle<engine::InputField> field;
    engine::Handle<engine::RichTextLabel> label;

protected:
    // Polls the field every frame instead of listening for changes, so the label also follows text
    // or a placeholder set from code. If either handle is empty, the label is left as it is.
    void LateUpdate() override {
        engine::InputField* f = field.Get();
        engine::RichTextLabel* l = label.Get();
        if (!f || !l)
            return;
        const bool hint = f->ShowsPlaceholder();
        l->SetText(hint ? f->placeholder : f->Text());
        l->color = hint ? kPlaceholderColor : kInkColor;
    }
};

// Turns the busy icon's ring: its radial fill grows over one sweep and starts again.
class LoadingIconSweep : public engine::Component {
public:
    engine::Handle<engine::Image> ring;

protected:
    void Update() override {
        engine::Image* image = ring.Get();
        // Nothing to turn while the layer is faded out.
        if (image && image->DrawColor().a > 0) {
            // The position comes straight from the clock, with no state of its own: at 3.0 seconds
            // the remainder is 0.6, and 0.6 / 1.2 gives a half-filled ring. The unscaled clock
            // keeps the sweep independent of the game's time scale.
            const double phase = std::fmod(engine().unscaledTime(), kIconSweepSeconds) / kIconSweepSeconds;
            image->SetFillAmount(static_cast<float>(phase));
        }
    }
};

}  // namespace

// The widget shorthands every screen built in code shares (SceneUI.h).
engine::RichTextLabel* makeLabel(engine::Engine& engine, const std::string& name, GameObject* parent,
                                 Rect rect, float fontSize, Color color, engine::TextAlignment alignment) {
    auto* label = engine::CreateUIObjectAt(engine, name, parent, rect)->AddComponent<engine::RichTextLabel>();
    label->SetFontSize(fontSize);
    label->SetAlignment(alignment);
    label->color = color;
    // Labels let the pointer through, so a press on a button's text reaches the button under it.
    label->raycastTarget = false;
    return label;
}

// Meant for decoration, because the image does not take presses. Pictures that have to catch them,
// such as a popup's backdrop or the loading overlay's input catcher, are made with
// engine::CreateImage instead.
engine::Image* makeImage(engine::Engine& engine, const std::string& name, GameObject* parent, Rect rect,
                         std::string sprite, Color color) {
    engine::Image* image = engine::CreateImage(engine, name, parent, rect);
    image->sprite = std::move(sprite);
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// Puts the bold face in the regular slot of a copy, so plain text comes out bold without any
// markup and the library's default family stays unchanged.
engine::FontFamily boldFamily() {
    engine::FontFamily family = engine::FontLibrary::Shared().DefaultFamily();
    family.regular = family.bold;
    return family;
}

// A button with its picture and its label, centred; returns the label.
engine::RichTextLabel* makeButton(engine::Engine& engine, const std::string& name, GameObject* parent,
                                  Rect rect, const std::string& sprite, std::function<void()> onClick) {
    engine::Button* button = engine::CreateButton(engine, name, parent, rect);
    button->gameObject()->GetComponent<engine::Image>()->sprite = sprite;
    button->onClick.Add(std::move(onClick));
    engine::RichTextLabel* label =
        makeLabel(engine, "Label", button->gameObject(), {0, 0, rect.width, rect.height}, kButtonFontSize,
                  kButtonInkColor);
    label->SetFont(boldFamily());
    return label;
}

namespace {

// Draws a label's text smaller when it needs more room than its rect has, and at its full size again
// once it fits: on each new text, before the frame is drawn.
class FitLabelText : public engine::Component {
public:
    engine::Handle<engine::RichTextLabel> label;
    // The full size, tried first for every new text. It should equal the size the label was
    // created with.
    float fontSize = 0;
    Vec2 room;

protected:
    // Refits only when the text differs from the last one fitted; a changed font, size or room
    // alone does not trigger it. The remembered text starts empty, so an empty label is left
    // alone.
    void LateUpdate() override {
        engine::RichTextLabel* l = label.Get();
        if (!l || l->Text() == fitted)
            return;
        fitted = l->Text();
        // Steps down in small sizes: with word wrap a smaller size can still need the same lines.
        constexpr float kStep = 2;
        constexpr float kSmallest = 16;
        // Starts from the full size each time, so a short text after a long one grows back. A
        // title tries 50, 48, 46 and so on; if nothing fits, the loop ends without a break and the
        // label stays at 16, even if the text still overflows.
        for (float size = fontSize; size >= kSmallest; size -= kStep) {
            l->SetFontSize(size);
            float widest = 0;
            // The line widths are read after the size is set, so they belong to the size being
            // tried. With word wrap off this width is what reveals a text that is too long; with
            // it on, the height below usually decides.
            for (const engine::LineInfo& line : l->GetTextInfo().lineInfo)
                widest = std::max(widest, line.width);
            if (widest <= room.x && l->PreferredHeight() <= room.y)
                break;
        }
    }

private:
    std::string fitted;
};

}  // namespace

// Only attaches the component; the fitting itself happens in its late update. Each call adds
// another component, so call it once per label.
void fitLabelText(engine::RichTextLabel& label, float fontSize, Vec2 room) {
    auto* fit = label.gameObject()->AddComponent<FitLabelText>();
    fit->label = &label;
    fit->fontSize = fontSize;
    fit->room = room;
}

namespace {

// The root every popup shares: it fills the screen, starts invisible and passing the pointer through,
// and catches presses on its backdrop while it blocks.
template <class P>
P* makePopupRoot(engine::Engine& engine, const std::string& name, GameObject* parent) {
    GameObject* root = engine::CreateUIObject(engine, name, parent);
    auto* group = root->AddComponent<engine::FadeGroup>();
    group->alpha = 0;
    group->interactable = false;
    group->blocksInput = false;
    // Created before the panel so that it lies behind the popup's other parts, and with
    // CreateImage so that it remains a target for presses.
    engine::Image* backdrop = engine::CreateImage(engine, "Backdrop", root, {0, 0, 1920, 1080});
    backdrop->color = kBackdropColor;
    makeImage(engine, "Panel", root, kPanelRect, "ui/popup_panel");
    // P needs a fadeGroup field that accepts the group made above. CatchesTaps later reads that
    // field to see whether the popup blocks input.
    P* popup = root->AddComponent<P>();
    popup->fadeGroup = group;
    return popup;
}

engine::RichTextLabel* makeTitle(engine::Engine& engine, GameObject* root) {
    engine::RichTextLabel* title = makeLabel(engine, "Title", root, kTitleRect, kTitleFontSize, kInkColor);
    title->SetFont(boldFamily());
    // Without wrapping, a long title is shrunk to fit the bar instead of breaking onto a second
    // line.
    title->SetEnableWordWrapping(false);
    fitLabelText(*title, kTitleFontSize, {kTitleRect.width, kTitleRect.height});
    return title;
}

// A popup button whose label stays on one line clear of the button's rounded ends and gloss.
engine::RichTextLabel* makePopupButton(engine::Engine& engine, const std::string& name, GameObject* parent,
                                       Rect rect, const std::string& sprite, std::function<void()> onClick) {
    engine::RichTextLabel* label = makeButton(engine, name, parent, rect, sprite, std::move(onClick));
    label->SetEnableWordWrapping(false);
    // Starts from kButtonFontSize, the size makeButton gives its labels, so a text that fits looks
    // the same as on an ordinary button.
    fitLabelText(*label, kButtonFontSize, kPopupButtonTextRoom);
    return label;
}

// Serves both alert templates, which differ in the name of their root object and share one layout.
AlertPopup* buildAlert(engine::Engine& engine, GameObject* parent, const std::string& name) {
    auto* popup = makePopupRoot<AlertPopup>(engine, name, parent);
    GameObject* root = popup->gameObject();
    // The button's callback keeps a handle and looks it up at each press, so a press does nothing
    // once the handle no longer yields a popup.
    engine::Handle<AlertPopup> self(popup);
    popup->titleLabel = makeTitle(engine, root);
    popup->contentLabel = makeLabel(engine, "Content", root, kContentRect, kContentFontSize, kInkColor);
    popup->buttonLabel =
        makePopupButton(engine, "Button", root, kSingleButtonRect, "ui/popup_button", [self] {
            if (AlertPopup* p = self.Get())
                p->Confirm();
        });
    return popup;
}

// The two-button popup's layout, for the modal popup and the kinds built on it.
template <class P>
P* buildModal(engine::Engine& engine, GameObject* parent, const std::string& name) {
    // P must offer the modal popup's label fields and a Confirm that takes a bool. The rest of the
    // layout does not depend on the kind, which lets BuildChapterPopup add its parts on top.
    auto* popup = makePopupRoot<P>(engine, name, parent);
    GameObject* root = popup->gameObject();
    engine::Handle<P> self(popup);
    popup->titleLabel = makeTitle(engine, root);
    popup->contentLabel = makeLabel(engine, "Content", root, kContentRect, kContentFontSize, kInkColor);
    // Both buttons end in the same method and differ only in the answer: false from the left one,
    // true from the right one.
    popup->negativeButtonLabel =
        makePopupButton(engine, "NegativeButton", root, kNegativeButtonRect, "ui/popup_button_quiet", [self] {
            if (P* p = self.Get())
                p->Confirm(false);
        });
    popup->positiveButtonLabel =
        makePopupButton(engine, "PositiveButton", root, kPositiveButtonRect, "ui/popup_button", [self] {
            if (P* p = self.Get())
                p->Confirm(true);
        });
    return popup;
}

PromptPopup* buildPrompt(engine::Engine& engine, GameObject* parent) {
    auto* popup = makePopupRoot<PromptPopup>(engine, "PromptPopup", parent);
    GameObject* root = popup->gameObject();
    engine::Handle<PromptPopup> self(popup);
    popup->titleLabel = makeTitle(engine, root);
    popup->contentLabel = makeLabel(engine, "Content", root, kPromptContentRect, kContentFontSize, kInkColor);

    // Made with CreateImage rather than makeImage, since the field has to receive the tap that
    // starts the typing.
    engine::Image* fieldImage = engine::CreateImage(engine, "InputField", root, kFieldRect);
    fieldImage->sprite = "ui/popup_field";
    auto* field = fieldImage->gameObject()->AddComponent<engine::InputField>();
    // The input field holds the text and this view draws it. Both sit on the same object, and the
    // label is their child, so it moves with the field.
    auto* view = fieldImage->gameObject()->AddComponent<FieldTextView>();
    view->field = field;
    view->label = makeLabel(engine, "Text", fieldImage->gameObject(), kFieldTextRect, kContentFontSize,
                            kInkColor, engine::TextAlignment::MiddleLeft);
    popup->inputField = field;

    popup->buttonLabel =
        makePopupButton(engine, "Button", root, kSingleButtonRect, "ui/popup_button", [self] {
            if (PromptPopup* p = self.Get())
                p->Confirm();
        });
    return popup;
}

PopupManager* buildPopups(engine::Engine& engine) {
    GameObject* canvas = engine::CreateCanvas(engine, "PopupCanvas", PersistentOverlay::PopupSortOrder);
    auto* manager = canvas->AddComponent<PopupManager>();
    // The builder functions keep this pointer, so the engine must outlive the popup manager and
    // its templates.
    engine::Engine* eng = &engine;
    manager->defaultAlertPopup = engine::Template<AlertPopup>(
        [eng](GameObject* parent) { return buildAlert(*eng, parent, "AlertPopup"); });
    manager->diamondGetPopup = engine::Template<AlertPopup>(
        [eng](GameObject* parent) { return buildAlert(*eng, parent, "DiamondGetPopup"); });
    manager->defaultModalPopup = engine::Template<ModalPopup>(
        [eng](GameObject* parent) { return buildModal<ModalPopup>(*eng, parent, "ModalPopup"); });
    manager->defaultPromptPopup =
        engine::Template<PromptPopup>([eng](GameObject* parent) { return buildPrompt(*eng, parent); });
    return manager;
}

}  // namespace

// Builds the ordinary two-button popup first and then adds the badge and the price. As later
// children of the same root they are drawn over the panel's corners.
ChapterModalPopup* PersistentOverlay::BuildChapterPopup(engine::Engine& engine, GameObject* parent) {
    auto* popup = buildModal<ChapterModalPopup>(engine, parent, "ChapterPopup");
    GameObject* root = popup->gameObject();
    // The chapter's number sits in a badge at the panel's top-left corner, its price at the top-right.
    engine::Image* badge = makeImage(engine, "ChapterNumber", root, kChapterBadgeRect, "ui/popup_button");
    popup->chapterNumberLabel =
        makeLabel(engine, "Label", badge->gameObject(),
                  {0, 0, kChapterBadgeRect.width, kChapterBadgeRect.height}, kTitleFontSize, kButtonInkColor);
    engine::Image* price = makeImage(engine, "Price", root, kPriceRect, "ui/popup_button_quiet");
    // Refers to the whole price plate. The number is a child of it, so switching this object off
    // hides both.
    popup->priceObject = price->gameObject();
    popup->priceNumberLabel =
        makeLabel(engine, "Label", price->gameObject(), {0, 0, kPriceRect.width, kPriceRect.height},
                  kContentFontSize, kButtonInkColor);
    return popup;
}

namespace {

// Anchor and pivot are both the middle of the top edge, so x counts from the screen's centre and
// height is how far the object's top lies above the screen's top. An object 264 tall is out of
// sight once height reaches 264.
engine::RectTransform* topAnchored(engine::Engine& engine, const std::string& name, GameObject* parent,
                                   Vec2 size, float x, float height) {
    GameObject* object = engine.CreateObject(name, parent);
    auto* rect = object->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = size;
    rect->anchoredPosition = {x, height};
    return rect;
}

NotificationBar* buildNotices(engine::Engine& engine) {
    GameObject* canvas = engine::CreateCanvas(engine, "NoticeCanvas", PersistentOverlay::NoticeSortOrder);
    // Keeps the bar when scenes are replaced, so a notice can stay up across a scene change and
    // Build finds the same bar again.
    engine.DontDestroyOnLoad(canvas);
    engine::RectTransform* bar =
        topAnchored(engine, "NoticeBar", canvas, kNoticeBarSize, 0, NotificationBar::BarHiddenHeight);
    makeImage(engine, "Background", bar->gameObject(), {0, 0, kNoticeBarSize.x, kNoticeBarSize.y},
              "ui/notice_bar");
    engine::RichTextLabel* text = makeLabel(engine, "Text", bar->gameObject(), kNoticeTextRect,
                                            kNoticeFontSize, kInkColor, engine::TextAlignment::MiddleLeft);
    // A child of the canvas and not of the bar, so the icon can slide on its own path from its own
    // hidden height, while the text travels with the bar.
    engine::RectTransform* icon = topAnchored(engine, "NoticeIcon", canvas, kNoticeIconSize, kNoticeIconX,
                                              NotificationBar::IconHiddenHeight);
    makeImage(engine, "Picture", icon->gameObject(), {0, 0, kNoticeIconSize.x, kNoticeIconSize.y},
              "ui/notice_icon");

    auto* notices = canvas->AddComponent<NotificationBar>();
    notices->TextLabel = text;
    notices->BGRect = bar;
    notices->IconRect = icon;
    return notices;
}

// Gives one part of the loading overlay its own fade, so the picture, the bar and the icon can
// appear separately. A layer starts transparent and does not block; catching presses is left to
// the overlay's own group.
engine::FadeGroup* makeLayer(engine::Engine& engine, const std::string& name, GameObject* parent) {
    auto* group = engine::CreateUIObject(engine, name, parent)->AddComponent<engine::FadeGroup>();
    group->alpha = 0;
    group->blocksInput = false;
    return group;
}

LoadingBar* buildLoading(engine::Engine& engine) {
    GameObject* canvas = engine::CreateCanvas(engine, "LoadingCanvas", PersistentOverlay::LoadingSortOrder);
    // Configured while inactive, so that the overlay wakes with its layers in place.
    canvas->SetActive(false);
    // The fields are filled one after another below, so anything the component needs when it wakes
    // has to be set before the canvas is activated at the end.
    auto* loading = canvas->AddComponent<LoadingBar>();

    GameObject* overlay = engine::CreateUIObject(engine, "Overlay", canvas);
    auto* overlayGroup = overlay->AddComponent<engine::FadeGroup>();
    overlayGroup->blocksInput = false;
    // Clear, but it catches every press while the overlay blocks.
    engine::CreateImage(engine, "InputCatcher", overlay, {0, 0, 1920, 1080})->color = Color::Clear();
    loading->LoadingCanvasGroup = overlayGroup;

    // The first of the three layers, so the bar and the icon are drawn over the picture.
    engine::FadeGroup* picture = makeLayer(engine, "PictureLayer", overlay);
    loading->LoadingImageFadeGroup = picture;
    // Has no sprite of its own yet; the names in DefaultImages just below are the stock of
    // pictures for it.
    loading->LoadingImage = makeImage(engine, "Picture", picture->gameObject(), {0, 0, 1920, 1080}, "");
    loading->DefaultImages.assign(std::begin(kDefaultLoadingPictures), std::end(kDefaultLoadingPictures));

    engine::FadeGroup* barLayer = makeLayer(engine, "BarLayer", overlay);
    loading->LoadingBarCanvasGroup = barLayer;
    GameObject* barObject = barLayer->gameObject();
    makeImage(engine, "Backing", barObject, kBarBackingRect, "", kBarBackingColor);
    makeImage(engine, "Frame", barObject, kBarFrameRect, "ui/loading_bar_frame");
    engine::Image* fill = makeImage(engine, "Fill", barObject, kBarFillRect, "ui/loading_bar_fill");
    fill->fillMethod = engine::FillMethod::Horizontal;
    // Starts empty so that the bar does not flash full before the first progress arrives.
    fill->SetFillAmount(0);
    loading->BarFill = fill;
    engine::RichTextLabel* percentage =
        makeLabel(engine, "Percentage", barObject, kBarPercentageRect, kLoadingFontSize, Color::White(),
                  engine::TextAlignment::MiddleLeft);
    percentage->SetFont(boldFamily());
    // Shown with the bar.
    percentage->gameObject()->SetActive(false);
    loading->BarPercentage = percentage;
    loading->LoadingLabel =
        makeLabel(engine, "Label", barObject, kBarLabelRect, kLoadingFontSize, Color::White());

    engine::FadeGroup* iconLayer = makeLayer(engine, "IconLayer", overlay);
    loading->LoadingIconCanvasGroup = iconLayer;
    engine::Image* ring = makeImage(engine, "Ring", iconLayer->gameObject(), kIconRect, "ui/loading_icon");
    ring->fillMethod = engine::FillMethod::Radial360;
    // The sweep reads the ring's drawn colour, so it rests while this layer is faded out.
    iconLayer->gameObject()->AddComponent<LoadingIconSweep>()->ring = ring;

    canvas->SetActive(true);
    return loading;
}

// --- the ad networks' stand-in video: it covers the whole screen, the loading overlay too ----------

constexpr Color kAdBackdropColor{0.05f, 0.05f, 0.08f, 1};
constexpr Color kAdFrameColor{0.22f, 0.22f, 0.28f, 1};
constexpr Color kAdFillColor{0.95f, 0.75f, 0.25f, 1};
constexpr Color kAdCloseColor{0.3f, 0.3f, 0.36f, 1};
constexpr Rect kAdTitleRect{260, 560, 1400, 120};
constexpr Rect kAdNetworkRect{260, 460, 1400, 80};
constexpr Rect kAdBarFrameRect{160, 80, 1600, 24};
// The frame shrunk by 4 on each side: 164 = 160 + 4, 1592 = 1600 - 8 and 16 = 24 - 8.
constexpr Rect kAdBarFillRect{164, 84, 1592, 16};
constexpr Rect kAdCountdownRect{160, 112, 400, 60};
// Keeps 40 free to the right and above: 1680 + 200 = 1880 and 960 + 80 = 1040.
constexpr Rect kAdCloseRect{1680, 960, 200, 80};

AdVideoView* buildAdVideo(engine::Engine& engine) {
    GameObject* canvas = engine::CreateCanvas(engine, "AdVideoCanvas", PersistentOverlay::AdVideoSortOrder);
    engine.DontDestroyOnLoad(canvas);
    // The view sits on the canvas while the panel below it is what gets switched on and off, so
    // the view itself stays active when no ad is up.
    auto* view = canvas->AddComponent<AdVideoView>();
    GameObject* panel = engine::CreateUIObject(engine, "Video", canvas);
    view->panel = panel;
    // The whole picture is the ad: a press on it is a click on the ad.
    engine::Button* picture = engine::CreateButton(engine, "Picture", panel, {0, 0, 1920, 1080});
    picture->gameObject()->GetComponent<engine::Image>()->color = kAdBackdropColor;
    // The current ad screen is looked up at the press and not when the overlay is built, so the
    // callback follows a screen that is set later.
    picture->onClick.Add([] { engine::ads::AdScreen::Current().Click(); });
    view->titleLabel = makeLabel(engine, "Title", panel, kAdTitleRect, 96, Color::White());
    view->titleLabel->SetFont(boldFamily());
    view->networkLabel =
        makeLabel(engine, "Network", panel, kAdNetworkRect, kContentFontSize, kPlaceholderColor);
    // The frame, the fill and the labels are not press targets, so a tap on them still counts as a
    // click on the picture behind. The close button is created after the picture, lies above it
    // and takes its own presses.
    makeImage(engine, "BarFrame", panel, kAdBarFrameRect, "", kAdFrameColor);
    engine::Image* fill = makeImage(engine, "BarFill", panel, kAdBarFillRect, "", kAdFillColor);
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->SetFillAmount(0);
    view->progressFill = fill;
    view->countdownLabel = makeLabel(engine, "Countdown", panel, kAdCountdownRect, kContentFontSize,
                                     Color::White(), engine::TextAlignment::MiddleLeft);
    view->closeLabel = makeButton(engine, "Close", panel, kAdCloseRect, "",
                                  [] { engine::ads::AdScreen::Current().Close(); });
    // makeButton returns the label, so the button's image is reached through the label's parent.
    // The sprite is empty, which leaves this colour as the button's look.
    view->closeLabel->gameObject()->Parent()->GetComponent<engine::Image>()->color = kAdCloseColor;
    panel->SetActive(false);
    return view;
}

}  // namespace

// Handles the overlays one by one, so if only some exist, just the others are built. The pointers
// returned may therefore belong to objects made by an earlier call.
PersistentOverlay PersistentOverlay::Build(engine::Engine& engine) {
    PersistentOverlay built;
    built.popups = PopupManager::Instance();
    if (!built.popups)
        built.popups = buildPopups(engine);
    built.notices = engine.FindObjectOfType<NotificationBar>();
    if (!built.notices)
        built.notices = buildNotices(engine);
    built.loading = LoadingBar::Instance();
    if (!built.loading)
        built.loading = buildLoading(engine);
    built.adVideo = engine.FindObjectOfType<AdVideoView>();
    if (!built.adVideo)
        built.adVideo = buildAdVideo(engine);
    return built;
}

// Gives other screens the standard two-button popup under a parent and name of their own. It is
// returned directly and not handed to the popup manager.
ModalPopup* PersistentOverlay::BuildModalPopup(engine::Engine& engine, GameObject* parent,
                                               const std::string& name) {
    return buildModal<ModalPopup>(engine, parent, name);
}

// The loading overlay and a showing ad answer first, whatever the popups do. Otherwise the active
// popup decides through its fade group, so one that is visible but not blocking lets taps through.
// A popup without a group counts as catching them, and with no manager or no active popup the
// answer is false.
bool PersistentOverlay::CatchesTaps() {
    if (LoadingBar::IsLoading() || engine::ads::AdScreen::Current().Showing())
        return true;
    PopupManager* manager = PopupManager::Instance();
    Popup* popup = manager ? manager->ActivePopup() : nullptr;
    if (!popup)
        return false;
    const engine::FadeGroup* group = popup->fadeGroup.Get();
    return !group || group->EffectiveBlocksInput();
}

// Stricter than CatchesTaps: a popup may already block the screen and still not accept a press, in
// which case this returns null. A showing ad also rules the popup out, because the video covers
// it.
Popup* PersistentOverlay::PressablePopup() {
    PopupManager* manager = PopupManager::Instance();
    Popup* popup = manager ? manager->ActivePopup() : nullptr;
    if (!popup || !popup->CanBePressed() || engine::ads::AdScreen::Current().Showing())
        return nullptr;
    return popup;
}
