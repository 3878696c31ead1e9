#pragma once
// The dialogue box fixture with the choice box added as the story screen builds it (two options with a
// text plate, a picture frame, a price label, a share label and a timer ring; a dimmer), a
// DialogueSystem, the loading overlay, a popup manager with an alert and a prompt, a game server on
// loopback that takes the saves, and a logged-in player whose current chapter is book 1, chapter 1.

#include <nlohmann/json.hpp>

#include "DialogueBoxFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/account/SaveServer.h"
#include "game/content/LoadingOverlayFixture.h"
#include "game/popup/PopupManager.h"
#include "game/story/DialogueSystem.h"
#include "game/story/StoryTestSupport.h"
#include "game/text/ChoiceDialogueBox.h"
#include "game/text/TextChoiceButton.h"

namespace dialogue_testing {

// Made before the engine, whose HTTP client reads the settings the server writes.
struct WithSaveServer {
    SaveServer server;
};

class ChoiceFixture : public WithSaveServer, public DialogueBoxFixture {
protected:
    std::unique_ptr<DialogueScript> script;
    DialogueSystem* system = eng.CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    LoadingBar* loading = BuildTestLoadingOverlay(eng);
    ChoiceDialogueBox* choice = buildChoice();
    PlayerAccount* account = PlayerAccount::Instance();
    PopupManager* popups = nullptr;
    std::vector<std::string> rows;

    void SetUp() override {
        DialogueBoxFixture::SetUp();
        buildPopups();
        manager->AvailableDialogs.push_back(choice);
        account->ApplyAccountReply(nlohmann::json{{"user_id", "u1"},
                                                  {"bookStatusData", nlohmann::json::array()},
                                                  {"bookDependencyData", nlohmann::json::array()}});
        GameStatus::Instance()->CurrentChapter = account->GetSaveData(1, 1);
        system->RowPlaying.Add([this](int id) { rows.push_back("play " + std::to_string(id)); });
        system->RowDone.Add([this](int id) { rows.push_back("done " + std::to_string(id)); });
        harness.Step();
    }
    void Load(const std::vector<std::pair<int, std::string>>& scriptRows) {
        script = ParseScript(ScriptJson(scriptRows));
        ASSERT_TRUE(script);
        system->LoadScript(script.get());
    }
    // Steps until the condition holds, waiting for the server between frames.
    bool StepUntil(const std::function<bool()>& done) { return StepUntilSaved(harness, done); }
    TextChoiceButton* Left() const { return choice->LeftButton.Get(); }
    TextChoiceButton* Right() const { return choice->RightButton.Get(); }

private:
    void buildPopups() {
        GameObject* popupCanvas = engine::CreateCanvas(eng, "PopupCanvas", 10);
        popups = popupCanvas->AddComponent<PopupManager>();
        auto root = [this](GameObject* parent, const char* name) {
            GameObject* object = engine::CreateUIObject(eng, name, parent);
            object->AddComponent<engine::FadeGroup>()->alpha = 0;
            return object;
        };
        popups->defaultAlertPopup = engine::Template<AlertPopup>(
            [root](GameObject* parent) { return root(parent, "Alert")->AddComponent<AlertPopup>(); });
        popups->defaultPromptPopup = engine::Template<PromptPopup>([this, root](GameObject* parent) {
            GameObject* object = root(parent, "Prompt");
            auto* popup = object->AddComponent<PromptPopup>();
            popup->inputField =
                engine::CreateUIObject(eng, "Field", object)->AddComponent<engine::InputField>();
            return popup;
        });
    }
    TextChoiceButton* buildOption(GameObject* parent, const char* name, float x) {
        engine::Button* button = engine::CreateButton(eng, name, parent, {x, 400, 700, 300});
        GameObject* object = button->gameObject();
        auto* option = object->AddComponent<TextChoiceButton>();
        GameObject* frame = engine::CreateUIObjectAt(eng, "PictureFrame", object, {0, 100, 700, 200});
        option->ImagechoiceBackgroundObject = frame;
        option->ChoiceImage = engine::CreateImage(eng, "Picture", frame, {10, 10, 680, 180});
        GameObject* plate = engine::CreateUIObject(eng, "TextPlate", object, Vec2{700, 90});
        option->TextchoiceBackgroundObject = plate;
        option->contentText =
            engine::CreateUIObject(eng, "Text", plate)->AddComponent<engine::RichTextLabel>();
        option->gemLabel =
            engine::CreateUIObject(eng, "Price", object)->AddComponent<engine::RichTextLabel>();
        option->percentageText =
            engine::CreateUIObject(eng, "Share", object)->AddComponent<engine::RichTextLabel>();
        option->TimerDisplayImage = engine::CreateImage(eng, "Timer", object, {0, 0, 60, 60});
        option->TimerDisplayImage->fillMethod = engine::FillMethod::Radial360;
        return option;
    }
    ChoiceDialogueBox* buildChoice() {
        GameObject* root = engine::CreateUIObject(eng, "Choice", canvas);
        root->SetActive(false);
        auto* group = root->AddComponent<engine::FadeGroup>();
        group->alpha = 0;
        GameObject* dimmer = engine::CreateImage(eng, "Dimmer", root, {0, 0, 1920, 1080})->gameObject();
        dimmer->SetActive(false);
        auto* box = root->AddComponent<ChoiceDialogueBox>();
        box->fadeGroup = group;
        box->ImageChoiceDimmer = dimmer;
        box->LeftButton = buildOption(root, "Left", 200);
        box->RightButton = buildOption(root, "Right", 1020);
        root->SetActive(true);
        return box;
    }
};

// A choice on row 10 under the key "route": left "Stay" (value "stay") goes on at 100, right "Go"
// (value "go") at 200; both branches end at 300.
inline std::vector<std::pair<int, std::string>> RouteChoiceRows(const std::string& extra = "") {
    const std::string choice = R"({"type": "ChoiceDialogueBoxCommand", "choiceKeyName": "route",
        "leftlabel": "Stay", "leftChoiceNextRowID": 100, "leftKeyValue": "stay",
        "rightlabel": "<b>Go</b>", "rightChoiceNextRowID": 200, "rightKeyValue": "go")" +
                               (extra.empty() ? "" : ", " + extra) + "}";
    return {{10, choice},
            {20, LineEnd()},
            {100, LineEnd(R"("nextDesID": 300)")},
            {200, LineEnd(R"("nextDesID": 300)")},
            {300, LineEnd()}};
}

}  // namespace dialogue_testing
