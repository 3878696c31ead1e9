/*
 * Entry and exit share one flag: OnEnter sets isActive only after a 0.7 s delay, OnExit clears it,
 * and GoToMain ignores presses while it is false.
 */
#include "game/menu/UIState_Main_Setting.h"

#include "engine/Tween.h"
#include "game/engagement/SettingPanel.h"
#include "game/menu/MenuTweens.h"
#include "game/menu/MenuUI.h"
#include "game/menu/UIState_Main_Main.h"

void UIState_Main_Setting::OnEnter(MenuUI* UI) {
    menuUI = UI;
    menutweens::After(*this, ActivateDelaySeconds, [this] { isActive = true; });
    if (SettingPanel* panel = UI ? UI->SettingPanel.Get() : nullptr)
        panel->OpenPanel();
}

void UIState_Main_Setting::OnExit(MenuUI* UI) {
    isActive = false;
    // Drops an activation still waiting when the state is left early.
    engine::Tweens().Kill(this);
    if (SettingPanel* panel = UI ? UI->SettingPanel.Get() : nullptr)
        panel->ClosePanel();
}

void UIState_Main_Setting::GoToMain() {
    if (!isActive || !menuUI)
        return;
    menuUI->ChangeState(menuUI->GetState<UIState_Main_Main>());
}
