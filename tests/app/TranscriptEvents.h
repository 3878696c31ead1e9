#pragma once
// The runner's transcript as the tests read it: its lines parsed as JSON objects, and those of one event.

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace transcripttest {

// The transcript's events, parsed; a line that is not JSON is left out.
inline std::vector<nlohmann::json> events(const std::string& out) {
    std::vector<nlohmann::json> parsed;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_discarded())
            parsed.push_back(event);
    }
    return parsed;
}

inline std::vector<nlohmann::json> named(const std::vector<nlohmann::json>& all, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& e : all)
        if (e.value("event", "") == name)
            out.push_back(e);
    return out;
}

}  // namespace transcripttest
