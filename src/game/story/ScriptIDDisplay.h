#pragma once
// Shows the ID of the row that is playing, for authors and testers; while the row waits for a tap the
// label keeps its last text.

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class RichTextLabel;
}
class DialogueSystem;

class ScriptIDDisplay : public engine::Component {
public:
    engine::Handle<DialogueSystem> system;
    engine::Handle<engine::RichTextLabel> label;

protected:
    void Start() override;
    void Update() override;
};
