#pragma once
// Process-wide events the game raises for whoever watches it from outside (the headless runner's
// transcript, tests): the menu state machine entering a state, and a chapter being launched into the
// story scene, the settings' volumes and notification switch changing and being saved, the gallery listing
// its thumbnails, and the menu tutorial's hints and stages. Raising one costs nothing when nobody listens;
// the game never reads them back.

#include <cstdint>
#include <string_view>

#include "engine/Event.h"

namespace GameTrace {

// The state's class name ("UIState_Main_Main"), raised when the menu enters it.
engine::Event<std::string_view>& MenuStateChanged();

// book, chapter, and the chapter type's name ("Story", "CG", "Prologue"), raised as the story scene is
// asked for.
engine::Event<std::int32_t, std::int32_t, std::string_view>& ChapterLaunched();

// A settings volume stored from its slider: "music" or "sfx", and the value from 0 to 1.
engine::Event<std::string_view, float>& VolumeChanged();
// Both volumes stored together, music then effects, as the settings panel hides.
engine::Event<float, float>& VolumesSaved();
// The settings' notification switch stored: on or off.
engine::Event<bool>& NotificationSettingChanged();

// One thumbnail the gallery shows: the CG category, the CG's book ID and name, the picture drawn (empty
// when the archive lacks it) and whether the CG is unlocked.
engine::Event<std::int32_t, std::int32_t, std::string_view, std::string_view, bool>& GalleryThumbnail();

// The menu tutorial's hint of a stage fading in (true, with the hint's text) or out (false).
engine::Event<std::int32_t, bool, std::string_view>& TutorialHint();
// The tutorial stage still to show, as the main screen counts it down (below 0: the tutorial is over).
engine::Event<std::int32_t>& TutorialStage();

}  // namespace GameTrace
