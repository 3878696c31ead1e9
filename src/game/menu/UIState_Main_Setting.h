#pragma once
// The settings state of the menu: it opens the settings panel on entry and closes it on exit, and
// offers the way back to the main screen once its entry animation ran. The panel's content is the
// settings panel's own.

#include "engine/Handle.h"
#include "game/menu/BaseUIState.h"
#include "game/menu/Forward.h"

class UIState_Main_Setting : public BaseUIState<MenuUI> {
public:
    static constexpr float ActivateDelaySeconds = 0.7f;

    void OnEnter(MenuUI* UI) override;
    void OnExit(MenuUI* UI) override;

    // Back to the main screen; nothing while the state is not active.
    void GoToMain();

    bool IsActive() const { return isActive; }

private:
    engine::Handle<MenuUI> menuUI;
    bool isActive = false;
};
