/*
 * Assembles the settings panel's object tree under a canvas and hands its controls to SettingPanel
 * and its link buttons to EULAlink. Three small view components read their control in LateUpdate
 * and copy its state into pictures, so a control's value can change from anywhere without telling
 * them. Pieces are made back to front: backdrop, panel picture, then controls. The views and the
 * callbacks written here hold handles and check them before use.
 */
#include "scenes/SettingsScreen.h"

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIBuilders.h"
#include "game/engagement/EULAlink.h"
#include "game/engagement/SettingPanel.h"
#include "scenes/SceneUI.h"

using engine::Color;
using engine::GameObject;
using engine::Rect;

namespace {

constexpr Color kInkColor{0.16f, 0.14f, 0.2f, 1};
constexpr Color kBackdropColor{0.08f, 0.04f, 0.1f, 0.55f};
constexpr Color kTrackColor{0.83f, 0.78f, 0.86f, 1};
constexpr Color kAccentColor{0.78f, 0.29f, 0.45f, 1};
constexpr Color kKnobColor{0.98f, 0.96f, 0.98f, 1};
// Faded and without its colour, so that it reads as switched off on the light panel.
constexpr Color kDisabledTint{0.62f, 0.6f, 0.64f, 0.55f};
constexpr float kTitleFontSize = 50;
constexpr float kCaptionFontSize = 38;

// Rectangles are x, y, width, height, with y growing upward, so the rows step down from 740 to
// 440. Controls, the login button and the help button share a right edge at 1380 (880 + 500, 540 +
// 840, 980 + 400); changing one width breaks that line unless the others follow.
constexpr Rect kPanelRect{460, 50, 1000, 980};
constexpr Rect kTitleRect{520, 850, 880, 80};
constexpr Rect kCloseRect{1360, 925, 80, 80};
constexpr float kCaptionX = 540, kCaptionWidth = 320;
constexpr float kControlX = 880, kControlWidth = 500;
constexpr float kUserIDRow = 740, kMusicRow = 640, kSfxRow = 540, kNotificationRow = 440;
constexpr float kRowHeight = 60;
constexpr float kTrackHeight = 24, kKnobSize = 52;
constexpr float kToggleSize = 64, kCheckInset = 12;
constexpr Rect kFacebookRect{540, 280, 840, 100};
constexpr Rect kEulaRect{540, 130, 400, 100};
constexpr Rect kHelpRect{980, 130, 400, 100};

// Shows a slider's value: the fill along its track and the knob at the value.
class SliderView : public engine::Component {
public:
    engine::Handle<engine::Slider> slider;
    engine::Handle<engine::Image> fill;
    engine::Handle<engine::RectTransform> knob;

protected:
    void LateUpdate() override {
        const engine::Slider* s = slider.Get();
        if (!s)
            return;
        const float t = s->NormalizedValue();
        if (engine::Image* f = fill.Get())
            f->SetFillAmount(t);
        // Half the knob is taken off so that its centre, not its left edge, marks the value:
        // halfway gives 250 - 26 = 224. At the ends it gives -26 and 474, so the knob overhangs
        // the track by half its size.
        if (engine::RectTransform* k = knob.Get())
            k->anchoredPosition.x = t * kControlWidth - kKnobSize / 2;
    }
};

// Shows a toggle's state with its check mark.
class ToggleView : public engine::Component {
public:
    engine::Handle<engine::Toggle> toggle;
    engine::Handle<GameObject> check;

protected:
    void LateUpdate() override {
        const engine::Toggle* t = toggle.Get();
        GameObject* mark = check.Get();
        // SetActive is called only when the mark and the toggle disagree, not on every frame.
        if (t && mark && mark->ActiveSelf() != t->IsOn())
            mark->SetActive(t->IsOn());
    }
};

// Greys a control's picture out while it cannot be pressed.
class InteractableTint : public engine::Component {
public:
    engine::Handle<engine::Selectable> control;
    engine::Handle<engine::Graphic> graphic;

protected:
    void LateUpdate() override {
        const engine::Selectable* c = control.Get();
        engine::Graphic* g = graphic.Get();
        // This reads the control's own flag, so the panel's FadeGroup being closed to input does
        // not grey the button. The colour is overwritten each frame; a tint set on the graphic
        // elsewhere would not last.
        if (c && g)
            g->color = c->interactable ? Color::White() : kDisabledTint;
    }
};

engine::RichTextLabel* caption(engine::Engine& engine, GameObject* root, const std::string& text, float row) {
    // The text doubles as the object's name, so rewording a caption also renames its object.
    engine::RichTextLabel* label = makeLabel(engine, text, root, {kCaptionX, row, kCaptionWidth, kRowHeight},
                                             kCaptionFontSize, kInkColor, engine::TextAlignment::MiddleLeft);
    label->SetText(text);
    return label;
}

engine::Slider* volumeSlider(engine::Engine& engine, GameObject* root, const std::string& name, float row) {
    // The slider takes presses over the whole row height; its track is drawn thinner inside it.
    engine::Image* hit = engine::CreateImage(engine, name, root, {kControlX, row, kControlWidth, kRowHeight});
    // A transparent picture still takes the pointer, which is what gives the slider its
    // full-height press area.
    hit->color = Color::Clear();
    GameObject* object = hit->gameObject();
    auto* slider = object->AddComponent<engine::Slider>();
    // Child rectangles are relative to the slider: (60 - 24) / 2 = 18 centres the track in the
    // row. The track, fill and knob all let the pointer through, so presses reach the slider's own
    // picture.
    const Rect track{0, (kRowHeight - kTrackHeight) / 2, kControlWidth, kTrackHeight};
    makeImage(engine, "Track", object, track, "", kTrackColor);
    engine::Image* fill = makeImage(engine, "Fill", object, track, "", kAccentColor);
    // Needed for the fill amount that SliderView sets to cut the bar along its length.
    fill->fillMethod = engine::FillMethod::Horizontal;
    engine::Image* knob = makeImage(engine, "Knob", object,
                                    {0, (kRowHeight - kKnobSize) / 2, kKnobSize, kKnobSize}, "", kKnobColor);
    auto* view = object->AddComponent<SliderView>();
    view->slider = slider;
    view->fill = fill;
    view->knob = knob->gameObject()->GetComponent<engine::RectTransform>();
    return slider;
}

engine::Toggle* notificationSwitch(engine::Engine& engine, GameObject* root) {
    engine::Image* box = engine::CreateImage(engine, SettingsScreen::NotificationToggleName, root,
                                             {kControlX, kNotificationRow, kToggleSize, kToggleSize});
    box->color = kTrackColor;
    GameObject* object = box->gameObject();
    auto* toggle = object->AddComponent<engine::Toggle>();
    // The inset comes off both sides: 64 - 2 * 12 leaves a mark of 40.
    const float inner = kToggleSize - 2 * kCheckInset;
    engine::Image* check =
        makeImage(engine, "Check", object, {kCheckInset, kCheckInset, inner, inner}, "", kAccentColor);
    // The view sits on the box, not on the mark, because it switches the mark's object off and
    // must keep running to switch it on again.
    auto* view = object->AddComponent<ToggleView>();
    view->toggle = toggle;
    view->check = check->gameObject();
    return toggle;
}

// Valid only for a label that makeButton returned: it takes the label's direct parent to be the
// button.
engine::Button* buttonOf(engine::RichTextLabel* label) {
    return label->gameObject()->Parent()->GetComponent<engine::Button>();
}

}  // namespace

SettingsScreen SettingsScreen::Build(engine::Engine& engine, GameObject* canvas,
                                     std::function<void()> onClose) {
    GameObject* root = engine::CreateUIObject(engine, "SettingPanel", canvas);
    // Hidden and configured while inactive, so that the panel wakes with its controls in place.
    root->SetActive(false);
    // Activating the root is not enough to open the panel: it stays invisible until the group's
    // alpha rises, and closed to presses until `interactable` is set.
    auto* group = root->AddComponent<engine::FadeGroup>();
    group->alpha = 0;
    group->interactable = false;
    // Made with CreateImage because makeImage's pictures let the pointer through, and this one has
    // to stop it.
    engine::CreateImage(engine, "Backdrop", root, {0, 0, 1920, 1080})->color = kBackdropColor;
    makeImage(engine, "Panel", root, kPanelRect, "ui/popup_panel");
    engine::RichTextLabel* title = makeLabel(engine, "Title", root, kTitleRect, kTitleFontSize, kInkColor);
    title->SetFont(boldFamily());
    title->SetText(Title);
    // The callback is moved into the button, so `onClose` must not be used after this.
    makeButton(engine, CloseButtonName, root, kCloseRect, "ui/popup_button_quiet", std::move(onClose))
        ->SetText("\u00d7");

    SettingsScreen screen;
    SettingPanel* panel = root->AddComponent<SettingPanel>();
    screen.panel = panel;
    caption(engine, root, "User ID", kUserIDRow);
    panel->UserIDLabel = makeLabel(engine, "UserID", root, {kControlX, kUserIDRow, kControlWidth, kRowHeight},
                                   kCaptionFontSize, kInkColor, engine::TextAlignment::MiddleLeft);
    caption(engine, root, "Music", kMusicRow);
    panel->musicVolumeSlider = volumeSlider(engine, root, MusicSliderName, kMusicRow);
    caption(engine, root, "Effects", kSfxRow);
    panel->sfxVolumeSlider = volumeSlider(engine, root, SfxSliderName, kSfxRow);
    caption(engine, root, "Notifications", kNotificationRow);
    panel->notificationToggle = notificationSwitch(engine, root);

    // Capturing a handle instead of the pointer makes a press do nothing once the panel is gone.
    engine::Handle<SettingPanel> self(panel);
    engine::RichTextLabel* facebook =
        makeButton(engine, FacebookLoginName, root, kFacebookRect, "ui/popup_button", [self] {
            if (SettingPanel* p = self.Get())
                p->LoginFacebook();
        });
    facebook->SetText(FacebookLoginCaption);
    engine::Button* facebookButton = buttonOf(facebook);
    panel->FacebookLoginBtn = facebookButton;
    // The tint watches the same button the panel receives, so code that disables the login has
    // only to clear its `interactable` flag.
    auto* tint = facebookButton->gameObject()->AddComponent<InteractableTint>();
    tint->control = facebookButton;
    tint->graphic = facebookButton->gameObject()->GetComponent<engine::Image>();

    screen.links = root->AddComponent<EULAlink>();
    // Both link buttons share this one component on the root.
    engine::Handle<EULAlink> links(screen.links);
    makeButton(engine, EulaButtonName, root, kEulaRect, "ui/popup_button_quiet", [links] {
        if (EULAlink* l = links.Get())
            l->OpenEULA();
    })->SetText("User Agreement");
    makeButton(engine, HelpButtonName, root, kHelpRect, "ui/popup_button_quiet", [links] {
        if (EULAlink* l = links.Get())
            l->OpenHelp();
    })->SetText("Help");
    // The record holds plain pointers to components on the root object, so they are good only
    // while that object lives.
    return screen;
}
