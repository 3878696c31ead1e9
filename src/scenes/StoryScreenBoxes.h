#pragma once
// Builds the story screen's dialogue boxes under its canvas: a chat box with a name plate, an aside
// box, a dimmed box over a darkened screen, an instant-message thread and the two-way choice, each with its
// labels configured by HouseText, and registers them with the scene's DialogueBoxManager. Layout numbers are
// in the 1920 x 1080 canvas's units. The boxes draw and catch nothing themselves: taps go to whatever
// lies beneath, except on the choice's options once they take presses.

#include "engine/Engine.h"

class AsideDialogueBox;
class ChatDialogueBox;
class ChoiceDialogueBox;
class DialogueBoxManager;
class DimmedDialogueBox;
class IMDialogueBox;

struct StoryScreenBoxes {
    DialogueBoxManager* manager = nullptr;
    // The layer that holds every box.
    engine::GameObject* layer = nullptr;
    ChatDialogueBox* chat = nullptr;
    AsideDialogueBox* aside = nullptr;
    DimmedDialogueBox* dimmed = nullptr;
    IMDialogueBox* im = nullptr;
    ChoiceDialogueBox* choice = nullptr;

    // Uses the manager already in the canvas's scene, or makes one in the active scene.
    static StoryScreenBoxes Build(engine::Engine& engine, engine::GameObject* canvas);
};
