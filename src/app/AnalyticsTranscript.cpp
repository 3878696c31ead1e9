/*
 * Passes each analytics event to the engine's local client, then records it in the transcript with
 * its parameters as one JSON object.
 */
#include "app/AnalyticsTranscript.h"

#include <nlohmann/json.hpp>

#include "app/Transcript.h"

AnalyticsTranscript::AnalyticsTranscript(Transcript& out) : out(out) {
    engine::Analytics::SetClient(this);
}

AnalyticsTranscript::~AnalyticsTranscript() {
    engine::Analytics::SetClient(nullptr);
}

void AnalyticsTranscript::LogEvent(std::string_view name,
                                   std::span<const engine::AnalyticsParameter> parameters) {
    logged.LogEvent(name, parameters);
    // Ordered, so parameters keep the order in which they were passed.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    for (const engine::AnalyticsParameter& parameter : parameters)
        values[parameter.name] = parameter.value;
    // Invalid UTF-8 is replaced, where dump would throw by default.
    out.Event("Analytics")
        .Add("name", name)
        .AddRaw("parameters", values.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}
