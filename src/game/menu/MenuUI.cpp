#include "game/menu/MenuUI.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/account/BookList.h"
#include "game/account/GameStatus.h"
#include "game/core/GameTrace.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_Main.h"

engine::Task MenuUI::Init() {
    engine::Log::Info("Init Start");
    // The list is taken once: a state added during a set-up is not set up here.
    std::vector<engine::Handle<State>> states;
    for (State* state : gameObject()->GetComponents<State>())
        states.emplace_back(state);
    // Handles are tested on each turn, since a state may be destroyed while an earlier one is
    // being awaited.
    for (auto& state : states)
        if (state)
            co_await state->Init(this);
    enterFirstState();
    engine::Log::Info("Init Done");
}

void MenuUI::enterFirstState() {
    // Back from a CG chapter the menu opens on the gallery, on that CG's category with its tab on.
    GameStatus* status = GameStatus::Instance();
    BookList* catalogue = BookList::Instance();
    auto* gallery = GetState<UIState_Main_Gallery>();
    if (status && catalogue && gallery && status->CurrentChapterType() == GameStatus::ChapterType::CG) {
        if (const Book* book = catalogue->TryFindBook(status->CurrentChapter->book_id)) {
            const int category = book->category_id;
            ChangeState(gallery);
            gallery->SetupSubgallery(category);
            gallery->ShowTab(category);
            return;
        }
    }
    auto* main = GetState<UIState_Main_Main>();
    // A menu object built without its main screen opens on none; the scene is wrong, not the player.
    if (!main)
        engine::Log::Error("MenuUI has no UIState_Main_Main, so the menu opens on no screen");
    ChangeState(main);
}

void MenuUI::ChangeState(State* newState) {
    if (State* old = activeState.Get())
        old->OnExit(this);
    activeState = newState;
    if (newState)
        newState->OnEnter(this);
    StateChanged.Invoke(newState);
    if (GameTrace::MenuStateChanged().HasListeners())
        GameTrace::MenuStateChanged().Invoke(StateName(newState));
}

std::string MenuUI::StateName(const State* state) {
    if (!state)
        return {};
    // Dereferencing makes typeid report the object's actual class rather than the base, provided
    // the base is polymorphic.
    const char* mangled = typeid(*state).name();
    int status = 0;
    // The demangled text is allocated with malloc, so it is released with free. If demangling
    // fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}
