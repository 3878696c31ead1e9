/*
 * Keeps the state shared by popups and turns presses and fades into changes of it. Press,
 * PressConfirm and PressCancel pass the gate in CanBePressed and then reach the derived
 * pressButton. The fades open and shut that gate through the group's interactable flag, and the
 * end of fadeOutAndClose leads to Close, which tells the OnClose listeners.
 */
#include "game/popup/Popup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UITweens.h"
#include "game/popup/PopupManager.h"

void Popup::Init(const std::any&) {}

void Popup::showDefault(std::type_index kind, std::any param) {
    if (PopupManager* manager = PopupManager::Instance())
        manager->ShowPopup(kind, std::move(param));
}

void Popup::Open() {
    IsOpen = true;
    doOpen();
}

// The flag is cleared before the listeners run because one of them may show this same popup again,
// as the manager does when a scene popup is queued twice. Clearing it afterwards would mark the
// reopened popup as closed.
void Popup::Close() {
    doClose();
    IsOpen = false;
    OnClose.Invoke();
}

bool Popup::CanBePressed() const {
    if (!IsOpen || !IsActiveAndEnabled())
        return false;
    const engine::FadeGroup* group = fadeGroup.Get();
    // Without a group there is no fade to wait for, so an open, active popup takes presses at
    // once.
    return !group || group->EffectiveInteractable();
}

bool Popup::Press(std::string_view buttonLabel) {
    // The first match wins, so of two buttons with the same label only the earlier can be reached
    // this way.
    auto it = std::find(buttons.begin(), buttons.end(), buttonLabel);
    if (it == buttons.end() || !CanBePressed())
        return false;
    pressButton(static_cast<std::size_t>(it - buttons.begin()));
    return true;
}

bool Popup::PressConfirm() {
    if (buttons.empty() || !CanBePressed())
        return false;
    pressButton(0);
    return true;
}

bool Popup::PressCancel() {
    const int index = cancelButtonIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= buttons.size() || !CanBePressed())
        return false;
    pressButton(static_cast<std::size_t>(index));
    return true;
}

// Clearing the pressed label keeps a reused popup from reporting the button of its previous
// showing.
void Popup::describe(std::string titleText, std::string contentText, std::vector<std::string> buttonLabels) {
    title = std::move(titleText);
    content = std::move(contentText);
    buttons = std::move(buttonLabels);
    pressedButton.clear();
}

void Popup::notePressed(std::size_t index) {
    pressedButton = index < buttons.size() ? buttons[index] : std::string();
}

// The fades read fadeGroup directly, so a kind that relies on the group of its own object must
// call this before it opens.
engine::FadeGroup* Popup::takeGroup() {
    if (!fadeGroup)
        fadeGroup = gameObject()->GetComponent<engine::FadeGroup>();
    return fadeGroup.Get();
}

void Popup::logWrongParameter() const {
    engine::Log::Error(std::string(KindName()) + " was given parameters of another popup kind");
}

void Popup::fadeIn(float durationSeconds, StartAlpha start) {
    engine::FadeGroup* group = fadeGroup.Get();
    if (!group)
        return;
    group->interactable = false;
    group->blocksInput = true;
    // With Current the fade goes on from the present alpha, say 0.4 after an interrupted fade-out,
    // without a jump.
    if (start == StartAlpha::Zero)
        group->alpha = 0;
    engine().Tweens().Kill(group);
    // The group may be destroyed before the fade ends, so the callback holds a handle and not the
    // pointer.
    engine::Handle<engine::FadeGroup> handle(group);
    engine::TweenFade(*group, 1, durationSeconds).OnComplete([handle] {
        if (engine::FadeGroup* g = handle.Get())
            g->interactable = true;
    });
}

void Popup::stopPresses() {
    if (engine::FadeGroup* group = fadeGroup.Get())
        group->interactable = false;
}

// With no group the popup closes inside this call, so the OnClose listeners have already run when
// it returns.
void Popup::fadeOutAndClose(float durationSeconds) {
    engine::FadeGroup* group = fadeGroup.Get();
    if (!group) {
        Close();
        return;
    }
    group->interactable = false;
    engine().Tweens().Kill(group);
    engine::Handle<Popup> self(this);
    engine::TweenFade(*group, 0, durationSeconds).OnComplete([self] {
        if (Popup* popup = self.Get())
            popup->Close();
    });
}

void Popup::hideAtOnce() {
    if (engine::FadeGroup* group = fadeGroup.Get()) {
        group->interactable = false;
        group->blocksInput = false;
        group->alpha = 0;
    }
}

// Unlike fadeOutAndClose this never calls Close, so a doClose can use it without recursing.
void Popup::fadeOutClosed(float durationSeconds) {
    engine::FadeGroup* group = fadeGroup.Get();
    if (!group)
        return;
    group->interactable = false;
    group->blocksInput = false;
    engine().Tweens().Kill(group);
    engine::TweenFade(*group, 0, durationSeconds);
}
