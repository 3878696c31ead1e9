#pragma once
// Lets a scene button report a usage event without code of its own: the scene names the event and binds
// the button's click to LogEvent, which reports it to the analytics client with no parameters. An empty
// name is reported as it is; the client decides what becomes of it.

#include <string>

#include "engine/Component.h"

class AnalyticsEventButton : public engine::Component {
public:
    void SetEventName(std::string name) { EventName = std::move(name); }
    const std::string& GetEventName() const { return EventName; }

    void LogEvent();

private:
    std::string EventName;
};
