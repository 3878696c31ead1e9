// One frame of the engine under load: components updating, tweens running and tasks waiting.

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Tween.h"

using namespace engine;

namespace {

// Each benchmark builds one Loaded, which fills an engine with components, float tweens and
// suspended tasks, and then times single frame steps over it. The constructor runs the first step
// itself, so work done only on a first frame stays outside the timed loop. BM_FrameStep mixes all
// three loads in equal numbers, while the other two keep only the tasks or only the components to
// price them apart.
struct Ticker : Component {
    int ticks = 0;
    void Update() override { ++ticks; }
};

Task waitLong() {
    co_await Seconds(1e9);
}

struct Loaded {
    Harness h;
    std::vector<float> values;
    Loaded(int components, int tweens, int tasks) : values(static_cast<std::size_t>(tweens)) {
        auto* host = h.engine().CreateObject("host")->AddComponent<Ticker>();
        // Starts at 1 because the host is itself a Ticker, so a count of 1 adds no further object.
        for (int i = 1; i < components; ++i)
            h.engine().CreateObject("c")->AddComponent<Ticker>();
        for (int i = 0; i < tweens; ++i) {
            // Both lambdas keep this pointer, so values has its full size beforehand and must not
            // grow afterwards.
            float* v = &values[static_cast<std::size_t>(i)];
            h.engine().Tweens().To<float>([v] { return *v; }, [v](const float& x) { *v = x; }, 1.0f, 1e9f);
        }
        for (int i = 0; i < tasks; ++i)
            (void)host->StartTask(waitLong());
        h.Step();
    }
};

void BM_FrameStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Loaded loaded(n, n, n);
    for (auto _ : state)
        loaded.h.Step();
}
BENCHMARK(BM_FrameStep)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_FrameStepWaitingTasks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Loaded loaded(1, 0, n);
    for (auto _ : state)
        loaded.h.Step();
    state.SetItemsProcessed(state.iterations() * n);  // items/s: waiting tasks checked per second
}
BENCHMARK(BM_FrameStepWaitingTasks)->Arg(1000);

void BM_FrameStepComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Loaded loaded(n, 0, 0);
    for (auto _ : state)
        loaded.h.Step();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameStepComponents)->Arg(1000);

}  // namespace
