#pragma once
// Process-wide events the game raises for whoever watches it from outside (the headless runner's
// transcript, tests): the menu state machine entering a state, and a chapter being launched into the
// story scene. Raising one costs nothing when nobody listens; the game never reads them back.

#include <cstdint>
#include <string_view>

#include "engine/Event.h"

namespace GameTrace {

// The state's class name ("UIState_Main_Main"), raised when the menu enters it.
engine::Event<std::string_view>& MenuStateChanged();

// book, chapter, and the chapter type's name ("Story", "CG", "Prologue"), raised as the story scene is
// asked for.
engine::Event<std::int32_t, std::int32_t, std::string_view>& ChapterLaunched();

}  // namespace GameTrace
