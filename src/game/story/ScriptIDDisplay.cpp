/*
 * Takes the system's instance and the object's own label where none was set, then writes the
 * current row's ID on each update while Ready() is false.
 */
#include "game/story/ScriptIDDisplay.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/ui/RichTextLabel.h"
#include "game/story/DialogueSystem.h"

void ScriptIDDisplay::Start() {
    if (!system)
        system = DialogueSystem::Instance();
    if (!label)
        label = gameObject()->GetComponent<engine::RichTextLabel>();
}

void ScriptIDDisplay::Update() {
    if (!system || !label || system->Ready())
        return;
    label->SetText(std::to_string(system->CurrentRowID()));
}
