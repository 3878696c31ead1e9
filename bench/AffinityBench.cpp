// Affinity on the paths that run often: an evaluation over a book's dictionary and a player's story
// keys (every affinity branch and every GetAffinity runs one), and fast-forwarding a long chapter whose
// rows hold choices and affinity branches, each of which reads the stored pick or evaluates.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "game/account/PlayerAccount.h"
#include "game/affinity/Affinity.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"

namespace {

constexpr int kAffinityKeys = 120;  // a book of a dozen chapters with ten affinity scenes each
constexpr int kStoryKeys = 400;     // what a player who has read that book carries

// A logged-in player with kStoryKeys keys, half of the affinity keys earned in their play-through, and
// an Affinity service with the book's dictionary and an unlock rule per slot.
struct Player {
    Player() {
        account->ApplyAccountReply(nlohmann::json{{"user_id", "bench"},
                                                  {"bookStatusData", nlohmann::json::array()},
                                                  {"bookDependencyData", nlohmann::json::array()}});
        AffinityDictionary dictionary;
        for (int i = 0; i < kAffinityKeys; ++i)
            dictionary.affinityKeys.push_back({"affinity_" + std::to_string(i), 1, 1 + i / 10, 1 + i % 2, 3});
        dictionary.Total = 3 * kAffinityKeys;
        affinity->dictionaries = {std::make_shared<const AffinityDictionary>(dictionary)};
        affinity->unlockablesDictionaries = {std::make_shared<const UnlockableKeyDictionary>(
            UnlockableKeyDictionary{{{"hidden_1", 1, 1000000}, {"hidden_2", 2, 1000000}}})};
        for (int i = 0; i < kStoryKeys; ++i) {
            const bool affinityKey = i < kAffinityKeys;
            account->MergeKeyValue(
                affinityKey ? "affinity_" + std::to_string(i) : "flag_" + std::to_string(i),
                affinityKey && i % 2 == 0 ? "1" : "2");
        }
    }
    engine::LogCapture quiet;
    engine::Harness harness;
    PlayerAccount* account = PlayerAccount::Instance();
    Affinity* affinity = Affinity::Instance();
};

void BM_AffinityCheckAll(benchmark::State& state) {
    Player player;
    for (auto _ : state) {
        player.affinity->CheckAll();
        benchmark::DoNotOptimize(player.affinity->characterScore.data());
    }
    if (player.affinity->characterScore[0] == 0)
        state.SkipWithError("nothing scored");
}
BENCHMARK(BM_AffinityCheckAll)->Unit(benchmark::kMicrosecond);

// 10,000 rows: every 10th a choice whose pick is stored for some keys, every 100th an affinity branch
// over two slots; the others end with a plain line end.
std::string branchingChapter() {
    std::string json = R"({"id": "bench_choices", "commandBlocks": [)";
    for (int id = 1; id <= 10000; ++id) {
        if (id > 1)
            json += ",\n";
        json += R"({"ID": )" + std::to_string(id) + R"(, "commands": [)";
        const std::string next = std::to_string(id + 1);
        if (id % 100 == 0 && id < 10000)
            json += R"({"type": "AffinityBranchCommand", "NextRowIDs": [)" + next + ", " + next + "]}";
        else if (id % 10 == 0 && id < 10000)
            json += R"({"type": "ChoiceDialogueBoxCommand", "choiceKeyName": "flag_)" +
                    std::to_string(id % 400) + R"(", "leftChoiceNextRowID": )" + next +
                    R"(, "leftKeyValue": "1", "rightChoiceNextRowID": )" + next +
                    R"(, "rightKeyValue": "2"})";
        else
            json += R"({"type": "LineEndCommand"})";
        json += "]}";
    }
    return json + "]}";
}

void BM_SkipOverChoicesAndBranches10k(benchmark::State& state) {
    Player player;
    auto script = ScriptLoader::Parse(branchingChapter(), "bench");
    auto* system = player.harness.engine().CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    system->LoadScript(script.get());
    for (auto _ : state) {
        bool reached = system->SkipToRow(10000);
        benchmark::DoNotOptimize(reached);
        state.PauseTiming();
        if (!reached)
            state.SkipWithError("the last row was not reached");
        system->LoadScript(script.get());
        player.harness.engine().Tasks().StopAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SkipOverChoicesAndBranches10k)->Unit(benchmark::kMillisecond);

}  // namespace
