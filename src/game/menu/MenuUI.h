#pragma once
// The host of the menu's screen states: it holds the scene objects that the states animate, runs every
// state's set-up once, and switches between states. The states are components on this same object and
// find each other through State<S>(); the host itself animates nothing.

#include <string>

#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "game/menu/BaseUI.h"
#include "game/menu/BaseUIState.h"
#include "game/menu/Forward.h"

class AffinityBar;
namespace engine {
class FadeGroup;
class RectTransform;
class RichTextLabel;
}  // namespace engine

class MenuUI : public BaseUI {
public:
    using State = BaseUIState<MenuUI>;

    // Scene references, set when the scene is built and never written by the states. Several share
    // their name with their type, so the types are named from the global scope.
    engine::Handle<::MainMenu> MainMenu;
    engine::Handle<engine::RectTransform> Backbutton;
    engine::Handle<engine::RectTransform> Settingbutton;
    engine::Handle<engine::RectTransform> ChapterConfirmButtonRect;
    engine::Handle<engine::RichTextLabel> ChapterConfirmButtonText;
    engine::Handle<engine::RectTransform> ChapterListRect;
    engine::Handle<engine::RectTransform> CharacterSelectTitle;
    engine::Handle<engine::RectTransform> ChapterSelectTitle;
    engine::Handle<::ChapterList> ChapterList;
    engine::Handle<::BookSelect> BookSelect;
    engine::Handle<engine::RectTransform> CharacterMenus;
    engine::Handle<AffinityBar> affinityBar;
    engine::Handle<engine::RectTransform> ButtonPanel;
    engine::Handle<engine::FadeGroup> GalleryPanel;
    engine::Handle<::ChapterList> CGChapterList;
    engine::Handle<engine::RectTransform> CGSelect;
    engine::Handle<engine::FadeGroup> GallerySelect;
    engine::Handle<::SettingPanel> SettingPanel;

    // The current state, or none.
    State* ActiveState() const { return activeState.Get(); }

    // Raised after every change, with the state entered (or nullptr).
    engine::Event<State*> StateChanged;

    // Runs every state's set-up, one after the other in component order, and enters the first state.
    engine::Task Init();
    // Exits the active state, if any, and enters `newState`, if any. Changing to the active state exits
    // and enters it again.
    void ChangeState(State* newState);

    // The state of that type on this object, or nullptr.
    template <class S>
    S* GetState() const {
        return gameObject()->GetComponent<S>();
    }

    // The state's class name, for logs and transcripts ("UIState_Main_Main"); empty for none.
    static std::string StateName(const State* state);

private:
    // The state shown after the set-up: the gallery on return from a CG chapter, else the main screen.
    void enterFirstState();

    engine::Handle<State> activeState;
};
