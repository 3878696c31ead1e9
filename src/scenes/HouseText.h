#pragma once
// The game's text configuration: which tags the story text may use, how fast text types out, and which
// displays type out untagged text. Story scripts depend on these tag names and speeds, so they live
// here and nowhere else.
//
//   <delay=2/>             pause (seconds, 1 by default); text inside a delay tag is never shown
//   <type=20>...</>        type out at that many characters per second (40 by default)
//   <erase=40,60>...</>    type out, then erase again (characters per second for each; 40 and 60)
//   <dummy>...</>          show at once, one frame

#include <memory>
#include <vector>

#include "game/text/TextProcessor.h"

namespace TextProcessorSystem {
class TextDisplay;
}

namespace HouseText {

inline constexpr float DelaySeconds = 1;
inline constexpr float TypeCharactersPerSecond = 40;
inline constexpr float EraseTypeCharactersPerSecond = 40;
inline constexpr float EraseDeleteCharactersPerSecond = 60;

// The processors every display shares, in the order they are searched.
const std::vector<std::shared_ptr<TextProcessorSystem::TextProcessor>>& Processors();
// The "type" processor: speech and narration type out their untagged text.
const std::shared_ptr<TextProcessorSystem::TextProcessor>& SpeechDefault();

// Speech and narration: every tag, and untagged text types out.
void ConfigureSpeechDisplay(TextProcessorSystem::TextDisplay& display);
// Name plates: every tag, and untagged text shows at once.
void ConfigureNameDisplay(TextProcessorSystem::TextDisplay& display);

}  // namespace HouseText
