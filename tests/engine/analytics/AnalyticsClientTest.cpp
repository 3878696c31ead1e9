/*
 * Checks that analytics events reach both the log and a file holding one JSON object per line, and
 * that the static front end hands events to whichever client is installed. The file tests work in
 * a temporary folder, send events through a LocalAnalytics, then parse the file back and compare
 * it with a LogCapture opened before the calls. The last test installs a recording client. Since
 * SetClient keeps a plain pointer to a local object, the test puts it back to null before that
 * object goes out of scope.
 */
#include "engine/analytics/AnalyticsClient.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::Analytics;
using engine::AnalyticsClient;
using engine::AnalyticsParameter;
using engine::LocalAnalytics;
using engine::LogCapture;
using engine::LogLevel;

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::path(testing::TempDir()) / "velorath-analytics-XXXXXX").string();
        // mkdtemp overwrites the trailing X's in place, which is why the pattern is a mutable
        // string, and creates the folder under a name not in use.
        path = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

std::vector<nlohmann::json> readLines(const fs::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    // parse throws on text that is not valid JSON, so a badly escaped event fails the calling test
    // here. A file that cannot be opened gives an empty list.
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST(LocalAnalytics, WritesEachEventToTheLogAndAsOneJsonLine) {
    ScratchDir dir;
    // The "nested" folder does not exist yet, so the client has to create it for the lines to be
    // found below.
    const fs::path file = dir.path / "nested" / "analytics.jsonl";
    LocalAnalytics analytics(file.string());
    LogCapture log;

    const std::vector<AnalyticsParameter> start = {{"book_id", 1}, {"chapter_id", 2}, {"complete_count", 0}};
    analytics.LogEvent("start_chapter", start);
    analytics.LogEvent("gallery_button_pressed", {});
    // A name from a scene may hold quotes, control characters or bytes that are not UTF-8.
    analytics.LogEvent("odd \"name\"\n\xff", {});

    EXPECT_TRUE(log.Contains(LogLevel::Info,
                             "Analytics event 'start_chapter' book_id=1 chapter_id=2 complete_count=0"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics event 'gallery_button_pressed'"));
    const std::vector<nlohmann::json> lines = readLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "start_chapter");
    EXPECT_EQ(lines[0]["parameters"],
              (nlohmann::json{{"book_id", 1}, {"chapter_id", 2}, {"complete_count", 0}}));
    EXPECT_TRUE(lines[0]["time"].is_number_integer());
    EXPECT_EQ(lines[1]["event"], "gallery_button_pressed");
    EXPECT_TRUE(lines[1]["parameters"].is_object() && lines[1]["parameters"].empty());
    // The 11 characters compared run up to and including the newline. What the invalid byte turns
    // into is left open, as long as the line parses.
    EXPECT_EQ(lines[2]["event"].get<std::string>().substr(0, 11), "odd \"name\"\n");

    // A second client on the same file appends, as a later run of the game does.
    LocalAnalytics later(file.string());
    later.LogEvent("", {});
    EXPECT_EQ(readLines(file).size(), 4u);
}

TEST(LocalAnalytics, AnUnwritableFileWarnsOnceAndEventsStillReachTheLog) {
    ScratchDir dir;
    // A folder where the file should be cannot be opened for appending.
    fs::create_directories(dir.path / "taken");
    LocalAnalytics analytics((dir.path / "taken").string());
    LogCapture log;

    analytics.LogEvent("first", {});
    analytics.LogEvent("second", {});

    EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics event 'first'"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics event 'second'"));
    // Both events failed to reach the file, yet the warning is logged for the first failure alone.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST(Analytics, ForwardsToTheInstalledClientAndFallsBackToTheLog) {
    struct Recorder : AnalyticsClient {
        void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override {
            // The name arrives as a view, so it is copied to outlast the call.
            names.emplace_back(name);
            counts.push_back(parameters.size());
        }
        std::vector<std::string> names;
        std::vector<std::size_t> counts;
    } recorder;
    LogCapture log;

    Analytics::SetClient(&recorder);
    Analytics::LogEvent("start_chapter", {{"book_id", 1}, {"chapter_id", 1}});
    Analytics::LogEvent("daily_reward_button_pressed");
    Analytics::SetClient(nullptr);
    Analytics::LogEvent("after");

    EXPECT_EQ(recorder.names, (std::vector<std::string>{"start_chapter", "daily_reward_button_pressed"}));
    EXPECT_EQ(recorder.counts, (std::vector<std::size_t>{2, 0}));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Analytics event 'after'"));
}

}  // namespace
