#pragma once
// A story scene with a character stage for the stage tests: six slots in a row, two entry points far to
// the sides, placeholder figures defined inline and one skeleton figure, and the stage changes recorded
// as short lines ("enter ana 2").

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/StoryTestSupport.h"

inline constexpr const char* kMiraFigure = R"({
    "id": "mira", "characterName": "Mira", "kind": "SkeletonVNCharacter",
    "layers": [{"name": "body", "sprite": "mira/body"}, {"name": "face", "sprite": "mira/face", "order": 1}],
    "animations": {
        "idle": {"duration": 1, "tracks": {"body": [{"time": 0}]}},
        "angry": {"duration": 1, "tracks": {"face": [{"time": 0}, {"time": 1, "offset": [0.1, 0]}]}}
    },
    "skins": {"school": {"body": "mira/body_school"}, "casual": {"body": "mira/body_casual"}},
    "defaultSkin": "school",
    "defaultAnimation": "idle"
})";

// Placeholder figures: "ana" is Ana, and so on.
inline std::optional<std::string> TestFigureJson(const std::string& name) {
    if (name == "mira")
        return kMiraFigure;
    for (const char* id : {"ana", "ben", "cai"}) {
        if (name != id)
            continue;
        std::string display = name;
        display[0] = static_cast<char>(display[0] - 'a' + 'A');
        return R"({"id": ")" + name + R"(", "characterName": ")" + display +
               R"(", "kind": "TestVNCharacter"})";
    }
    return std::nullopt;
}

// A script row that places a figure: {"type": "VNCharacterSetPositionCommand", "character": ..., extra}.
inline std::string Place(const std::string& figure, const std::string& extra = "") {
    return R"({"type": "VNCharacterSetPositionCommand", "character": ")" + figure + "\"" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

inline void ExpectNear(engine::Vec3 actual, engine::Vec3 expected, const std::string& what = "") {
    constexpr float kTolerance = 1e-4f;
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what << " x";
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what << " y";
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what << " z";
}

class CharacterStageTest : public ::testing::Test {
protected:
    static constexpr engine::Vec3 kSlots[] = {{-6, -1, 0}, {-3, -1, 0}, {0, -1, 0},
                                              {3, -1, 0},  {6, -1, 0},  {9, -1, 0}};
    static constexpr engine::Vec3 kEntryPoints[] = {{-20, -2, 0}, {20, -2, 0}};

    // Before the scene, so that commands outlive the tasks the engine ends when it shuts down.
    std::unique_ptr<DialogueScript> script;
    engine::LogCapture log;
    StoryScene scene;
    engine::Harness& h = scene.h;
    VNCharacterManager* manager = nullptr;
    std::vector<std::string> changes;

    CharacterStageTest() {
        manager = h.engine().CreateObject("VNCharacterManager")->AddComponent<VNCharacterManager>();
        manager->Positions.assign(std::begin(kSlots), std::end(kSlots));
        manager->EntryPoint.assign(std::begin(kEntryPoints), std::end(kEntryPoints));
        manager->figures = FigureLibrary(TestFigureJson);
        manager->StageChanged.Add([this](const StageChange& c) {
            std::string line = StageActionName(c.action);
            if (!c.charID.empty())
                line += " " + c.charID;
            if (c.action == StageAction::Enter || c.action == StageAction::Move ||
                c.action == StageAction::Exit)
                line += " " + std::to_string(c.position);
            if (!c.value.empty())
                line += " " + c.value;
            changes.push_back(line);
        });
    }

    // Loads and places a figure without a script.
    void place(const std::string& id, int slot, float distance = 1, float duration = 0) {
        manager->AddCharacter(manager->FindTemplate(id));
        manager->SetPosition(id, slot, distance, duration);
    }

    engine::GameObject* figure(const std::string& id) {
        VNCharacter* character = manager->GetCharacter(id);
        if (!character)
            ADD_FAILURE() << id << " is not loaded";
        return character ? character->gameObject() : nullptr;
    }
    engine::Vec3 at(const std::string& id) {
        engine::GameObject* f = figure(id);
        return f ? f->WorldPosition() : engine::Vec3{};
    }
    engine::Vec3 scaleOf(const std::string& id) {
        engine::GameObject* f = figure(id);
        return f ? f->transform.localScale : engine::Vec3{};
    }
    bool moving(const std::string& id) {
        engine::GameObject* f = figure(id);
        return f && engine::Tweens().IsTweening(f);
    }
    bool shown(const std::string& id) const { return manager->CharacterIsOnScreen(id); }
    std::vector<std::string> slotOrder(int slot) const {
        std::vector<std::string> ids;
        for (const CharacterTransformInfo* info :
             manager->positionCharacterList[static_cast<std::size_t>(slot)])
            ids.push_back(info->character->id);
        return ids;
    }

    // Plays a script from its first row; each row should end with a line end of delay 0 so that the next
    // tap plays the next row.
    void play(const std::vector<std::pair<int, std::string>>& rows) {
        load(rows);
        scene.system->PlayRow();
    }
    void load(const std::vector<std::pair<int, std::string>>& rows) {
        script = ParseScript(ScriptJson(rows));
        ASSERT_NE(script, nullptr);
        scene.system->LoadScript(script.get());
    }
    void tap() { scene.system->ScreenClick(); }
};

inline std::string Next() {
    return LineEnd(R"("delay": 0)");
}
