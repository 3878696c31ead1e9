/*
 * Keeps one table from box type to registered name, and provides the fade helper that the boxes
 * share. Entries arrive through RegisterKind during static initialisation; later lookups tell
 * whether a type is a box kind and what to call it.
 */
#include "game/text/DialogueBox.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UITweens.h"

namespace {

// Filled by static initialisers in other files, so it is made on first use.
std::unordered_map<DialogueBoxKind, std::string>& kinds() {
    static std::unordered_map<DialogueBoxKind, std::string> registry;
    return registry;
}

std::string demangle(const char* name) {
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If demangling
    // fails, the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

}  // namespace

bool DialogueBox::IsDialogueBoxKind(DialogueBoxKind kind) {
    return kinds().contains(kind);
}

std::string DialogueBox::KindName(DialogueBoxKind kind) {
    auto found = kinds().find(kind);
    return found != kinds().end() ? found->second : demangle(kind.name());
}

bool DialogueBox::RegisterKind(DialogueBoxKind kind, std::string name) {
    kinds().try_emplace(kind, std::move(name));
    return true;
}

void DialogueBox::fadeGroupTo(engine::FadeGroup* group, float alpha, float durationSeconds,
                              RunningFade running) {
    if (!group)
        return;
    // Stop removes everything targeted at the group, delayed calls included, and ChoiceDialogueBox
    // relies on that to cancel its late start of presses. Keep adds the new fade beside those
    // still running.
    if (running == RunningFade::Stop)
        group->engine().Tweens().Kill(group);
    engine::TweenFade(*group, alpha, durationSeconds);
}
