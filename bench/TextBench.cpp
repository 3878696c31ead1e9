// ShowText of a dialogue line with markup and processor tags, and the frames of its reveal.

#include <benchmark/benchmark.h>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/text/TextDisplay.h"
#include "scenes/HouseText.h"

namespace {

// About 200 characters of shown text, with bold and colour markup and three processor tags.
const char* kLine =
    "Mira leaned on the railing and laughed. <b>You came back</b>, she said,<delay=0.3/> and the harbour "
    "lights <color=#ffcc88>flickered</color> below us. <type=20>I never thought you would.</> "
    "<erase=40,60>Stay?</>Stay a while.";

struct Screen {
    engine::LogCapture quiet;
    engine::Harness h;
    TextProcessorSystem::TextDisplay* display;
    Screen() {
        auto* canvas = engine::CreateCanvas(h.engine(), "Canvas");
        auto* object = engine::CreateUIObject(h.engine(), "Speech", canvas, {1500, 240});
        object->AddComponent<engine::RichTextLabel>();
        display = object->AddComponent<TextProcessorSystem::TextDisplay>();
        HouseText::ConfigureSpeechDisplay(*display);
        display->ShowText(kLine);  // warm the glyph caches
        h.Step();
    }
};

void BM_ShowText200(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.display->ShowText(kLine);
        benchmark::DoNotOptimize(screen.display->PreferedHeight());
    }
}
BENCHMARK(BM_ShowText200)->Unit(benchmark::kMicrosecond);

// One frame of the reveal: the whole reveal is run and its cost divided by its frames.
void BM_RevealFrame200(benchmark::State& state) {
    Screen screen;
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        screen.display->ShowText(kLine);
        state.ResumeTiming();
        while (screen.display->IsRevealing()) {
            screen.h.Step();
            ++frames;
        }
    }
    state.counters["frames_per_reveal"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RevealFrame200)->Unit(benchmark::kMillisecond);

}  // namespace
