// Cost of one runner step with many float tweens in flight, the common case on a busy menu.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Tween.h"

namespace {

void BM_TweenStepRunningFloats(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    engine::TweenRunner runner;
    std::vector<float> values(count, 0.0f);
    for (float& value : values) {
        float* v = &value;
        // Long enough to stay alive however many iterations the library runs.
        runner.To<float>([v] { return *v; }, [v](const float& x) { *v = x; }, 100.0f, 1e9f)
            .SetEase(engine::Ease::InOutQuad);
    }
    constexpr double kFrame = 1.0 / 60.0;
    runner.Step(kFrame, kFrame);  // every tween reads its start value outside the timed loop
    for (auto _ : state) {
        runner.Step(kFrame, kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    if (runner.ActiveCount() != count)
        state.SkipWithError("tweens ended during the run");
    const double tweenSteps = static_cast<double>(state.iterations()) * static_cast<double>(count);
    state.SetItemsProcessed(static_cast<std::int64_t>(tweenSteps));
    // Seconds per running tween per step, shown with an SI prefix (n = nanoseconds).
    state.counters["per_tween"] =
        benchmark::Counter(tweenSteps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenStepRunningFloats)->Arg(1000)->Arg(10000);

}  // namespace
