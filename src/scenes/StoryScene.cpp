#include "scenes/StoryScene.h"

#include "game/story/DialogueSystem.h"

StoryScene StoryScene::Build(engine::Engine& engine) {
    StoryScene built;
    built.scene = engine.ReplaceScenes("Story");
    engine::GameObject* root = engine.CreateObject("DialogueSystem");
    built.dialogueSystem = root->AddComponent<DialogueSystem>();
    return built;
}
