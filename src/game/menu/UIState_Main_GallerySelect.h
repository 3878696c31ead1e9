#pragma once
// The gallery's category picker: one button per love interest, each opening the gallery on that
// category. It shows over the gallery panel and takes no taps until it has faded in.

#include "engine/Handle.h"
#include "game/menu/BaseUIState.h"
#include "game/menu/Forward.h"

class UIState_Main_Gallery;

class UIState_Main_GallerySelect : public BaseUIState<MenuUI> {
public:
    static constexpr float ActivateDelaySeconds = 0.6f;
    static constexpr float FadeDelaySeconds = 0.2f;
    static constexpr float FadeInSeconds = 0.4f;
    static constexpr float FadeOutDelaySeconds = 0.4f;
    static constexpr float FadeOutSeconds = 0.4f;

    engine::Task Init(MenuUI* UI) override;
    void OnEnter(MenuUI* UI) override;
    void OnExit(MenuUI* UI) override;

    // Bound to the picker's buttons.
    void GoToGallery(int categoryID);
    void GoToMain();

    bool IsActive() const { return isActive; }

private:
    engine::Handle<UIState_Main_Gallery> gallery;
    engine::Handle<MenuUI> menuUI;
    bool isActive = false;
};
