#pragma once
// The base of every dialogue box kind on the story screen. A box's kind is its most derived class; each
// kind registers itself (REGISTER_DIALOGUE_BOX in its source file) so that the manager can tell a
// dialogue box kind from any other class and name it in transcripts. Boxes are shown and hidden by
// DialogueBoxManager only.

#include <string>
#include <typeindex>
#include <typeinfo>

#include "engine/Component.h"
#include "game/text/DialogueContents.h"

namespace engine {
class FadeGroup;
}

using DialogueBoxKind = std::type_index;

class DialogueBox : public engine::Component {
public:
    static constexpr const char* kNotADialogueBoxError = "Type is not dialogue box!";

    virtual void ShowText(const DialogueContents& contents) = 0;
    virtual void HideText() = 0;

    // This box's own kind.
    DialogueBoxKind Kind() const { return typeid(*this); }

    template <class T>
    static DialogueBoxKind KindOf() {
        return typeid(T);
    }
    static bool IsDialogueBoxKind(DialogueBoxKind kind);
    // The registered class name ("ChatDialogueBox"); the demangled type name for any other class.
    static std::string KindName(DialogueBoxKind kind);
    // Returns true, so that it can initialise a static; registering a kind twice keeps the first name.
    static bool RegisterKind(DialogueBoxKind kind, std::string name);

protected:
    enum class RunningFade { Stop, Keep };
    // Fades the group's alpha, first killing every tween on the group when asked; nothing without a
    // group.
    static void fadeGroupTo(engine::FadeGroup* group, float alpha, float durationSeconds,
                            RunningFade running);
};

// Registers a box kind from its source file. Libraries holding box kinds are linked whole, so that no
// registration is dropped by the linker.
#define REGISTER_DIALOGUE_BOX(Type)                                    \
    namespace {                                                        \
    [[maybe_unused]] const bool registeredBox_##Type =                 \
        DialogueBox::RegisterKind(DialogueBox::KindOf<Type>(), #Type); \
    }
