/*
 * Checks that the button component reports one event per call under its configured name and with
 * no parameters, by installing a client that records events.
 */
#include "game/engagement/AnalyticsEventButton.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/analytics/AnalyticsClient.h"

namespace {

struct RecordingAnalytics : engine::AnalyticsClient {
    std::vector<std::pair<std::string, std::size_t>> events;
    void LogEvent(std::string_view name, std::span<const engine::AnalyticsParameter> parameters) override {
        // The name is a view whose text may not outlive the call, so it is copied.
        events.emplace_back(std::string(name), parameters.size());
    }
};

TEST(AnalyticsEventButton, ReportsItsNamedEventWithoutParametersAnEmptyNameIncluded) {
    engine::Harness harness;
    RecordingAnalytics recording;
    engine::Analytics::SetClient(&recording);
    auto* named = harness.engine().CreateObject("SettingsButton")->AddComponent<AnalyticsEventButton>();
    named->SetEventName("settings_button_pressed");
    auto* unnamed = harness.engine().CreateObject("Other")->AddComponent<AnalyticsEventButton>();
    named->LogEvent();
    unnamed->LogEvent();
    // The client is installed by pointer, so it is taken out before recording leaves scope.
    engine::Analytics::SetClient(nullptr);
    using Event = std::pair<std::string, std::size_t>;
    EXPECT_EQ(recording.events, (std::vector<Event>{{"settings_button_pressed", 0}, {"", 0}}));
}

}  // namespace
