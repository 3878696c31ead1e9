// Script loading (from a file and from a content archive), fast-forwarding and the tap-to-confirm row
// cycle on long generated chapters.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/content/ArchiveWriter.h"
#include "engine/content/ContentArchive.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"

namespace {

// A chapter of `rows` rows shaped like authored content: a label, a log line and a line end with a
// conditional jump table; every 20th row jumps over the next one.
std::string generateChapter(int rows) {
    std::string json =
        R"({"id": "bench_chapter", "description": "generated for the benchmarks", "commandBlocks": [)";
    for (int id = 1; id <= rows; ++id) {
        if (id > 1)
            json += ",\n";
        int next = (id % 20 == 0 && id + 2 <= rows) ? id + 2 : -1;
        json += R"({"ID": )" + std::to_string(id) + R"(, "commands": [)";
        json += R"({"type": "LabelMarker", "text": "scene )" + std::to_string(id / 20) + R"( beat"},)";
        json += R"({"type": "LogCommand", "message": "Row )" + std::to_string(id) +
                R"( of the generated chapter, with some words to read."},)";
        json +=
            R"({"type": "LineEndCommand", "delay": 1.5, "auto": false, "conditionalKey": "route_)" +
            std::to_string(id % 7) +
            R"(", "jumpMaps": [{"Value": "left", "DesID": -1}, {"Value": "right", "DesID": -1}], "nextDesID": )" +
            std::to_string(next) + "}]}";
    }
    return json + "]}";
}

std::filesystem::path chapterFile(int rows) {
    auto path = std::filesystem::temp_directory_path() / ("velorath_bench_" + std::to_string(rows) + ".json");
    if (!std::filesystem::exists(path))
        std::ofstream(path) << generateChapter(rows);
    return path;
}

// Load and destroy together, as a chapter goes through them once per play.
void loadAndDestroy(benchmark::State& state, int rows) {
    auto path = chapterFile(rows);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        ScriptLibrary library = ScriptLibrary::FromFolder(path.parent_path().string());
        DialogueScript* script = library.Load(path.filename().string());
        benchmark::DoNotOptimize(script);
        if (!script)
            state.SkipWithError("script did not load");
    }
}

void BM_LoadScript10k(benchmark::State& state) {
    loadAndDestroy(state, 10000);
}
BENCHMARK(BM_LoadScript10k)->Unit(benchmark::kMillisecond);

void BM_LoadScript100k(benchmark::State& state) {
    loadAndDestroy(state, 100000);
}
BENCHMARK(BM_LoadScript100k)->Unit(benchmark::kMillisecond);

// The load alone (file read and parse) and the destroy alone, each timed with the other paused.
void BM_LoadOnly(benchmark::State& state) {
    auto path = chapterFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto library =
            std::make_unique<ScriptLibrary>(ScriptLibrary::FromFolder(path.parent_path().string()));
        DialogueScript* script = library->Load(path.filename().string());
        benchmark::DoNotOptimize(script);
        if (!script)
            state.SkipWithError("script did not load");
        state.PauseTiming();
        state.counters["arenaBytes"] = static_cast<double>(script->Arena().BytesUsed());
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadOnly)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_DestroyOnly(benchmark::State& state) {
    auto path = chapterFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto library =
            std::make_unique<ScriptLibrary>(ScriptLibrary::FromFolder(path.parent_path().string()));
        DialogueScript* script = library->Load(path.filename().string());
        if (!script)
            state.SkipWithError("script did not load");
        state.ResumeTiming();
        library.reset();
    }
}
// A fixed count: each timed destroy needs an untimed load first, and a destroy that costs next to
// nothing would otherwise be repeated for minutes.
BENCHMARK(BM_DestroyOnly)->Arg(10000)->Arg(100000)->Iterations(40)->Unit(benchmark::kMicrosecond);

// The same chapter packed as the content tool packs it.
std::filesystem::path packedChapterFile(int rows) {
    auto path = std::filesystem::temp_directory_path() / ("velorath_bench_" + std::to_string(rows) + ".zip");
    if (!std::filesystem::exists(path)) {
        engine::ArchiveWriter writer;
        writer.Add("bench_chapter.json", generateChapter(rows));
        std::string error;
        std::ofstream(path, std::ios::binary) << writer.Finish(error).value_or("");
    }
    return path;
}

// A chapter load from its archive, end to end: the archive file opened and its script read and loaded.
void BM_LoadPackedScript10k(benchmark::State& state) {
    auto path = packedChapterFile(10000);
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    for (auto _ : state) {
        std::string error;
        std::shared_ptr<engine::ContentArchive> archive =
            engine::ContentArchive::FromFile(path.string(), "book/bench", error);
        if (!archive) {
            state.SkipWithError("archive did not open");
            break;
        }
        ScriptLibrary library([&archive](const std::string& name) {
            return archive->ReadEntry(name + ".json", TakeSpareScriptText());
        });
        DialogueScript* script = library.Load("bench_chapter");
        benchmark::DoNotOptimize(script);
        if (!script)
            state.SkipWithError("script did not load");
    }
}
BENCHMARK(BM_LoadPackedScript10k)->Unit(benchmark::kMillisecond);

void BM_SkipToLastRow10k(benchmark::State& state) {
    engine::LogCapture quiet;
    auto script = ScriptLoader::Parse(generateChapter(10000), "bench");
    engine::Harness h;
    auto* system = h.engine().CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    system->LoadScript(script.get());
    system->RowDone.Add([](int) {});
    for (auto _ : state) {
        bool reached = system->SkipToRow(10000);
        benchmark::DoNotOptimize(reached);
        state.PauseTiming();
        system->LoadScript(script.get());
        h.engine().Tasks().StopAll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SkipToLastRow10k)->Unit(benchmark::kMicrosecond);

void BM_TapToConfirmRowCycle(benchmark::State& state) {
    engine::LogCapture quiet;
    // Rows that end one frame after they start; row 100 jumps back to the first, so the cycle never
    // ends (a jump from the very last row would come after the script's end).
    std::string json = R"({"commandBlocks": [)";
    for (int id = 1; id <= 101; ++id) {
        if (id > 1)
            json += ",";
        json += R"({"ID": )" + std::to_string(id) +
                R"(, "commands": [{"type": "LineEndCommand", "delay": 0.001, "nextDesID": )" +
                std::to_string(id == 100 ? 1 : -1) + "}]}";
    }
    auto script = ScriptLoader::Parse(json + "]}", "bench");
    engine::Harness h;
    auto* system = h.engine().CreateObject("DialogueSystem")->AddComponent<DialogueSystem>();
    system->LoadScript(script.get());
    for (auto _ : state) {
        system->ScreenClick();
        h.Step();
    }
    if (!system->Ready())
        state.SkipWithError("row did not confirm within one frame");
}
BENCHMARK(BM_TapToConfirmRowCycle);

}  // namespace

namespace {

// The parts of a load apart: the JSON parse alone, and the whole read of the text (parse, walk, lint).
void BM_ParseOnly10k(benchmark::State& state) {
    const std::string json = generateChapter(10000);
    simdjson::padded_string padded(json);
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        if (parser.parse(padded).get(root))
            state.SkipWithError("did not parse");
        benchmark::DoNotOptimize(root);
    }
}
BENCHMARK(BM_ParseOnly10k)->Unit(benchmark::kMillisecond);

void BM_ReadText10k(benchmark::State& state) {
    std::string json = generateChapter(10000);
    json.reserve(json.size() + simdjson::SIMDJSON_PADDING);
    for (auto _ : state) {
        ScriptReadResult read = ScriptLoader::Read(json, "bench");
        benchmark::DoNotOptimize(read.script);
    }
}
BENCHMARK(BM_ReadText10k)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_ReadFile10k(benchmark::State& state) {
    auto path = chapterFile(10000);
    for (auto _ : state) {
        std::string error;
        std::optional<ScriptText> text = ReadScriptFile(path.string(), error);
        benchmark::DoNotOptimize(text);
        if (text)
            RecycleScriptText(std::move(*text));
    }
}
BENCHMARK(BM_ReadFile10k)->Unit(benchmark::kMillisecond);

}  // namespace
