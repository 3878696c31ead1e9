/*
 * Builds the boxes that the dialogue tests drive and records what the manager does with them. The
 * member initialisers create the engine, canvas, typing processor, manager and boxes; SetUp then
 * registers the boxes, subscribes to the manager's events and steps one frame. Tests send lines
 * through the manager, move time with Settle or the harness, and read the transcript, visible text
 * and fade values. A derived fixture that overrides SetUp has to call this one before it uses the
 * boxes.
 */
#pragma once
// A fresh headless engine with a 1920 x 1080 canvas holding one box of each kind, built the way the
// story screen builds them: real rich-text labels with text displays that type untagged text out at
// 40 characters per second, and an IM thread whose bubbles come from a template.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/Tween.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/text/AsideDialogueBox.h"
#include "game/text/ChatDialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/DimmedDialogueBox.h"
#include "game/text/IMDialogueBox.h"
#include "game/text/IMMessageBox.h"
#include "game/text/TextDisplay.h"
#include "game/text/TextProcessor.h"

namespace dialogue_testing {

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using TextProcessorSystem::TextDisplay;

class DialogueBoxFixture : public ::testing::Test {
protected:
    // At this rate a 12-character line such as "Hello there." takes 0.3 seconds to type, well
    // inside the two seconds of Settle.
    static constexpr float kCharactersPerSecond = 40;

    // Members are initialised in the order they are declared, and the order matters here: the
    // engine comes from the harness, the box builders need the canvas, and every display they make
    // takes the typing processor. Moving a box above any of these would build it from an
    // uninitialised member.
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    GameObject* canvas = engine::CreateCanvas(eng, "Canvas");
    // One processor shared by all displays. It answers to the "type" tag and, through
    // defaultProcessor, also handles text that has no tag.
    std::shared_ptr<TextProcessorSystem::RolloutCharacterProcessor> typing = [] {
        auto p = std::make_shared<TextProcessorSystem::RolloutCharacterProcessor>();
        p->RespondingTag = "type";
        p->defaultSpeed = kCharactersPerSecond;
        return p;
    }();
    DialogueBoxManager* manager = eng.CreateObject("DialogueBoxManager")->AddComponent<DialogueBoxManager>();
    ChatDialogueBox* chat = buildChat();
    AsideDialogueBox* aside = buildAside();
    DimmedDialogueBox* dimmed = buildDimmed();
    IMDialogueBox* im = buildIM();
    // What the manager did, one line per box call: "show ChatDialogueBox [...]" or "hide ...".
    std::vector<std::string> transcript;

    void SetUp() override {
        manager->AvailableDialogs = {chat, aside, dimmed, im};
        // The handlers are added before the first step, and the entries keep the order of the
        // calls, so a test can check that the old box is hidden before the new one is shown.
        manager->BoxShown.Add([this](DialogueBox& box, const DialogueContents& contents) {
            transcript.push_back("show " + DialogueBox::KindName(box.Kind()) + " " +
                                 ContentsToJson(contents));
        });
        manager->BoxHidden.Add(
            [this](DialogueBox& box) { transcript.push_back("hide " + DialogueBox::KindName(box.Kind())); });
        // Starts the boxes.
        harness.Step();
    }

    // Reads what is visible now, not the full line: just after a show it is still empty, and it
    // grows as the text types out.
    static std::string Shown(TextDisplay* display) { return display->TextLabel()->VisibleText(); }
    static float Alpha(const engine::Handle<engine::FadeGroup>& group) { return group->alpha; }
    // Long enough for every fade, slide and the fixture's short lines to finish.
    void Settle() { harness.StepFor(2); }

private:
    // Without typesOut the display still knows the "type" tag but gets no default processor for
    // untagged text.
    TextDisplay* makeDisplay(GameObject* object, bool typesOut) {
        auto* label = object->AddComponent<engine::RichTextLabel>();
        auto* display = object->AddComponent<TextDisplay>();
        display->messageText = label;
        display->textProcessors = {typing};
        if (typesOut)
            display->defaultProcessor = typing;
        return display;
    }
    TextDisplay* makeLabel(const char* name, GameObject* parent, engine::Rect rect, bool typesOut = true) {
        return makeDisplay(engine::CreateUIObjectAt(eng, name, parent, rect), typesOut);
    }
    // Boxes are configured while inactive, as the story screen does, so that OnEnable sees the fields.
    GameObject* makeRoot(const char* name, engine::FadeGroup*& group) {
        // The root is returned inactive and fully transparent, with its fade group handed back
        // through the reference. The caller adds the box, fills in its fields and must then
        // activate the root itself.
        GameObject* root = engine::CreateUIObject(eng, name, canvas);
        root->SetActive(false);
        group = root->AddComponent<engine::FadeGroup>();
        group->alpha = 0;
        return root;
    }

    ChatDialogueBox* buildChat() {
        engine::FadeGroup* group = nullptr;
        GameObject* root = makeRoot("Chat", group);
        engine::Image* plate = engine::CreateImage(eng, "NamePlate", root, {100, 300, 400, 80});
        // The name plate has a fade group of its own besides the one on the root, so a test can
        // check both. The name label is a child of the plate.
        auto* plateGroup = plate->gameObject()->AddComponent<engine::FadeGroup>();
        plateGroup->alpha = 0;
        auto* box = root->AddComponent<ChatDialogueBox>();
        box->fadeGroup = group;
        box->titleBackgroundFadeGroup = plateGroup;
        box->titleBGImage = plate;
        box->titleText = makeDisplay(engine::CreateUIObject(eng, "Name", plate->gameObject()), true);
        box->contentText = makeLabel("Speech", root, {100, 40, 1700, 240});
        root->SetActive(true);
        return box;
    }
    // Serves the box classes that need just a fade group and one text; Box must have fadeGroup and
    // contentText members.
    template <class Box>
    Box* buildSingleText(const char* name) {
        engine::FadeGroup* group = nullptr;
        GameObject* root = makeRoot(name, group);
        auto* box = root->AddComponent<Box>();
        box->fadeGroup = group;
        box->contentText = makeLabel("Text", root, {100, 40, 1700, 240});
        root->SetActive(true);
        return box;
    }
    AsideDialogueBox* buildAside() { return buildSingleText<AsideDialogueBox>("Aside"); }
    DimmedDialogueBox* buildDimmed() { return buildSingleText<DimmedDialogueBox>("Dimmed"); }

    // Builds one message bubble as a nested tree: the root holds the box, the box holds the
    // content, and the content holds background, shadow, icon and text. The fields of IMMessageBox
    // are then pointed at these parts.
    IMMessageBox* buildBubble(GameObject* parent) {
        auto rectOn = [](GameObject* o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 size) {
            // Objects from CreateObject get their RectTransform here, while those from
            // CreateUIObject already have one, as the shadow shows.
            auto* rect = o->AddComponent<engine::RectTransform>();
            rect->anchorMin = anchorMin;
            rect->anchorMax = anchorMax;
            rect->pivot = pivot;
            rect->sizeDelta = size;
            return rect;
        };
        GameObject* root = eng.CreateObject("Bubble", parent);
        rectOn(root, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {1400, 216});
        GameObject* body = eng.CreateObject("Box", root);
        auto* boxRect = rectOn(body, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {800, 0});
        GameObject* content = eng.CreateObject("Content", body);
        // Anchors from 0 to 1 across with no extra size make the content as wide as the 800-wide
        // box; both start with zero height.
        auto* contentRect = rectOn(content, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0});
        auto* background = engine::CreateUIObject(eng, "Background", content)->AddComponent<engine::Image>();
        auto* shadow = engine::CreateUIObject(eng, "Shadow", content)->GetComponent<engine::RectTransform>();
        GameObject* iconObject = eng.CreateObject("Icon", content);
        rectOn(iconObject, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {180, 180});

        auto* bubble = root->AddComponent<IMMessageBox>();
        bubble->contentText = makeDisplay(engine::CreateUIObject(eng, "Text", content), true);
        bubble->boxRect = boxRect;
        bubble->contentRect = contentRect;
        bubble->Icon = iconObject->AddComponent<engine::Image>();
        bubble->BGShadow = shadow;
        bubble->BGSprite = background;
        return bubble;
    }
    IMDialogueBox* buildIM() {
        engine::FadeGroup* group = nullptr;
        GameObject* root = makeRoot("IM", group);
        GameObject* holder = engine::CreateUIObject(eng, "Holder", root);
        auto* box = root->AddComponent<IMDialogueBox>();
        box->fadeGroup = group;
        box->messageBoxsHolderRect = holder->GetComponent<engine::RectTransform>();
        // The template builds bubbles on demand and captures the fixture, so it must not be called
        // after the fixture is gone.
        box->messageBoxTemplate =
            engine::Template<IMMessageBox>([this](GameObject* parent) { return buildBubble(parent); });
        root->SetActive(true);
        return box;
    }
};

}  // namespace dialogue_testing
