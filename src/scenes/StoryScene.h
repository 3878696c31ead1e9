#pragma once
// Builds the story scene in code: the objects the story's services and widgets live on. The headless
// runner, the preview window and the game all play chapters in this same scene.

#include "engine/Engine.h"

class DialogueSystem;

struct StoryScene {
    engine::Scene* scene = nullptr;
    DialogueSystem* dialogueSystem = nullptr;

    // Replaces the loaded scenes with a new "Story" scene.
    static StoryScene Build(engine::Engine& engine);
};
