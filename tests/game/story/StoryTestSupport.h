#pragma once
// Builds small scripts in code and a story scene with a DialogueSystem for the story tests.

#include <memory>
#include <string>
#include <vector>

#include "engine/Harness.h"
#include "game/story/DialogueScript.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"

// Parses a script from JSON text, failing the test when it does not load.
inline std::unique_ptr<DialogueScript> ParseScript(const std::string& json) {
    return ScriptLoader::Parse(json, "test.json");
}

// Rows as JSON: each entry is {rowID, commandsJson}.
inline std::string ScriptJson(const std::vector<std::pair<int, std::string>>& rows,
                              const std::string& id = "test") {
    std::string json = R"({"id": ")" + id + R"(", "commandBlocks": [)";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i)
            json += ",";
        json += R"({"ID": )" + std::to_string(rows[i].first) + R"(, "commands": [)" + rows[i].second + "]}";
    }
    return json + "]}";
}

inline std::string LineEnd(const std::string& extra = "") {
    return R"({"type": "LineEndCommand")" + (extra.empty() ? "" : ", " + extra) + "}";
}

// A story scene: a DialogueSystem that records its events with the frame they happened on.
struct StoryScene {
    engine::Harness h;
    DialogueSystem* system = nullptr;
    std::vector<std::string> events;

    StoryScene() {
        system = h.engine().CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
        system->RowPlaying.Add([this](int id) { note("RowPlaying " + std::to_string(id)); });
        system->RowDone.Add([this](int id) { note("RowDone " + std::to_string(id)); });
        system->ScriptLoaded.Add([this] { note("ScriptLoaded"); });
        system->ScriptEnd.Add([this] { note("ScriptEnd"); });
    }
    void note(const std::string& what) { events.push_back(what + " @" + std::to_string(h.Frame())); }
};
