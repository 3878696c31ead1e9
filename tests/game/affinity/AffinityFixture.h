#pragma once
// A fresh headless engine with a logged-in player whose current chapter is book 1, chapter 3, a game
// server on loopback that takes the saves, an Affinity service holding the given tables, and the notices
// shown recorded.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/Harness.h"
#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/account/SaveServer.h"
#include "game/affinity/Affinity.h"
#include "game/popup/NotificationBar.h"

class AffinityFixture : public ::testing::Test {
protected:
    SaveServer server;  // before the engine, whose HTTP client reads the settings it writes
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    PlayerAccount* account = PlayerAccount::Instance();
    Affinity* affinity = Affinity::Instance();
    std::vector<std::string> notices;

    void SetUp() override {
        account->ApplyAccountReply(nlohmann::json{{"user_id", "u1"},
                                                  {"bookStatusData", nlohmann::json::array()},
                                                  {"bookDependencyData", nlohmann::json::array()}});
        GameStatus::Instance()->CurrentChapter = account->GetSaveData(1, 3);
        NotificationBar::Instance()->NoticeShown.Add(
            [this](const std::string& text) { notices.push_back(text); });
    }

    // Tables given as JSON text, as the "affinity" archive holds them.
    void LoadTables(const std::string& affinityJson,
                    const std::string& unlocksJson = R"({"unlockableKeys": []})") {
        ASSERT_TRUE(
            affinity->LoadBookDictionaries([&](const std::string& name) -> std::optional<std::string> {
                if (name == "AffinityDictionary_Book1")
                    return affinityJson;
                if (name == "Unlockables_Book1")
                    return unlocksJson;
                return std::nullopt;
            }));
    }
    void SetKey(const std::string& key, const std::string& value) { account->MergeKeyValue(key, value); }
    // Steps until the server has taken the saves under way and the account holds their keys.
    bool KeyBecomes(const std::string& key, const std::string& value) {
        return StepUntilSaved(harness, [&] { return account->GetKeyValue(key) == value; });
    }
    ChapterStatus& Chapter() { return *account->GetSaveData(1, 3); }
};
