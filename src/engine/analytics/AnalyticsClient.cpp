/*
 * Records usage events as log lines and, given a path, as JSON lines in a file, and keeps the
 * process-wide choice of client. An event goes to the log first, so trouble with the file cannot
 * lose it there. Callers reach a client through Analytics, which falls back to a log-only instance
 * while none is set.
 */
#include "engine/analytics/AnalyticsClient.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/Log.h"
#include "engine/UserFolders.h"

namespace engine {

namespace {

AnalyticsClient* currentClient = nullptr;

// Event names come from scenes and content; a stray byte must not make the line unwritable.
std::string jsonLine(std::string_view name, std::span<const AnalyticsParameter> parameters) {
    // Starting from an explicit object makes an event without parameters write {} rather than
    // null. A repeated name keeps its last value here, though the log line shows each one.
    nlohmann::json parameterObject = nlohmann::json::object();
    for (const AnalyticsParameter& parameter : parameters)
        parameterObject[parameter.name] = parameter.value;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    nlohmann::json line = {{"event", std::string(name)},
                           {"parameters", std::move(parameterObject)},
                           {"time", std::chrono::duration_cast<std::chrono::seconds>(now).count()}};
    // An indent of -1 keeps the record on one line, and the replace handler puts a replacement
    // character where invalid UTF-8 would otherwise throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

LocalAnalytics::LocalAnalytics(std::string filePath) : filePath(std::move(filePath)) {}

void LocalAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
    std::string text = "Analytics event '" + std::string(name) + "'";
    for (const AnalyticsParameter& parameter : parameters)
        text += " " + parameter.name + "=" + std::to_string(parameter.value);
    Log::Info(text);
    if (filePath.empty())
        return;

    namespace fs = std::filesystem;
    // The error is not examined: if the folder cannot be made, opening the file fails and the
    // check below catches it.
    std::error_code ec;
    if (const fs::path folder = fs::path(filePath).parent_path(); !folder.empty())
        fs::create_directories(folder, ec);
    // Opened per event: events are rare, and a line that is written is on disk if the game dies next.
    std::ofstream file(filePath, std::ios::app | std::ios::binary);
    if (file)
        file << jsonLine(name, parameters) << '\n';
    // Flushing brings out write errors still held in the buffer, and a file that never opened
    // fails this test too.
    if (file.flush())
        return;
    if (!warnedAboutFile)
        Log::Warning("Analytics events cannot be written to '" + filePath + "'; they go to the log only");
    // Warns once per object; later events still try the file, so writing resumes if it becomes
    // possible.
    warnedAboutFile = true;
}

std::string DefaultAnalyticsFilePath() {
    return UserDataFolder() + "/velorath/analytics.jsonl";
}

void Analytics::SetClient(AnalyticsClient* client) {
    currentClient = client;
}

AnalyticsClient& Analytics::Client() {
    if (currentClient)
        return *currentClient;
    static LocalAnalytics logOnly;
    return logOnly;
}

}  // namespace engine
