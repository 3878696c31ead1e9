// The per-frame cost of the HTTP client: tasks waiting on requests whose server has not answered yet.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/net/HttpClient.h"
#include "engine/net/RawListener.h"

using namespace engine;

namespace {

struct Host : Component {};

Task awaitRequest(std::shared_ptr<HttpRequest> request) {
    co_await request;
}

void BM_FrameWithWaitingRequests(benchmark::State& state) {
    Harness h;
    HttpClient client({.stallSeconds = 1e9});
    RawListener silent;
    auto* host = h.engine().CreateObject("host")->AddComponent<Host>();
    const std::string url = silent.Url();
    for (int i = 0; i < state.range(0); ++i)
        (void)host->StartTask(awaitRequest(client.Get(url)));
    h.Step(10);
    for (auto _ : state)
        h.Step();
}
BENCHMARK(BM_FrameWithWaitingRequests)->Arg(0)->Arg(6)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
