#pragma once
// A game server on a loopback port for the tests of story keys: it takes every chapter save, or answers
// with text no save can read while `refusing` is set, and counts the saves with the keys they carried.
// Making one names it in the settings, so make it before the engine; then step the engine with
// StepUntilSaved, which waits for the server between frames.

#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/net/LoopbackFrames.h"
#include "game/server/ServerTestSupport.h"

class SaveServer {
public:
    std::atomic<bool> refusing{false};

    SaveServer()
        : peer([this](const servertest::SeenRequest&) {
              return servertest::Peer::Reply{refusing ? "not a reply"
                                                      : R"({"result": "ok", "result_code": 200})"};
          }) {
        servertest::UseServer(peer.Base());
    }

    // The story keys of each save the server was sent, as "KEY=VALUE" lines in order.
    std::vector<std::string> SavedKeys() {
        std::vector<std::string> keys;
        for (const servertest::SeenRequest& seen : peer.Requests()) {
            if (seen.path.find("updateBookStatus") == std::string::npos)
                continue;
            for (const auto& [name, value] : seen.form) {
                if (name != "dependency_data")
                    continue;
                const nlohmann::json pairs = nlohmann::json::parse(value, nullptr, false);
                if (pairs.is_array())
                    for (const nlohmann::json& pair : pairs)
                        keys.push_back(pair.value("dependency_key", "") + "=" +
                                       pair.value("dependency_value", ""));
            }
        }
        return keys;
    }
    int Saves() {
        int count = 0;
        for (const servertest::SeenRequest& seen : peer.Requests())
            count += seen.path.find("updateBookStatus") != std::string::npos ? 1 : 0;
        return count;
    }

private:
    servertest::Peer peer;
};

// Steps until the condition holds, waiting for the server between frames; at most 10 s of frames.
inline bool StepUntilSaved(engine::Harness& harness, const std::function<bool()>& done) {
    return engine::StepUntilWithLoopback(harness, done, 600);
}
