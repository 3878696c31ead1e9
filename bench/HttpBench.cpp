// The per-frame cost of the HTTP client: tasks waiting on requests whose server has not answered yet.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/net/HttpClient.h"

using namespace engine;

namespace {

struct Host : Component {};

Task awaitRequest(std::shared_ptr<HttpRequest> request) {
    co_await request;
}

// A loopback socket that takes connections into its backlog and never answers.
int silentListener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::listen(fd, 64);
    port = ntohs(address.sin_port);
    return fd;
}

void BM_FrameWithWaitingRequests(benchmark::State& state) {
    Harness h;
    HttpClient client({.stallSeconds = 1e9});
    int port = 0;
    const int fd = silentListener(port);
    auto* host = h.engine().CreateObject("host")->AddComponent<Host>();
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
    for (int i = 0; i < state.range(0); ++i)
        (void)host->StartTask(awaitRequest(client.Get(url)));
    h.Step(10);
    for (auto _ : state)
        h.Step();
    ::close(fd);
}
BENCHMARK(BM_FrameWithWaitingRequests)->Arg(0)->Arg(6)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
