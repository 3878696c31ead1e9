#pragma once
// Writes the game's analytics events into a transcript ("Analytics", with the event's name and its
// integer parameters) for as long as it lives: it is the process's analytics client meanwhile, and the
// stand-in's log line still comes with --verbose. It sends nothing anywhere.

#include <span>
#include <string_view>

#include "engine/analytics/AnalyticsClient.h"

class Transcript;

class AnalyticsTranscript : public engine::AnalyticsClient {
public:
    explicit AnalyticsTranscript(Transcript& out);
    ~AnalyticsTranscript() override;
    AnalyticsTranscript(const AnalyticsTranscript&) = delete;
    AnalyticsTranscript& operator=(const AnalyticsTranscript&) = delete;

    void LogEvent(std::string_view name, std::span<const engine::AnalyticsParameter> parameters) override;

private:
    Transcript& out;
    engine::LocalAnalytics logged;
};
