/*
 * A written line goes first to stderr, if echo is on and its level is high enough, and then to the
 * registered sinks in the order they were added. The sinks and echo settings sit in one
 * function-local state that the static functions and LogCapture share. A capture is a sink plus a
 * saved echo flag, so captures that overlap must end in reverse order for the flag to come back as
 * it was.
 */
#include "engine/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

struct LogState {
    std::vector<SinkEntry> sinks;
    int nextId = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
};

// Built on first use, so code that logs during static initialisation elsewhere finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = state();
    if (s.echo && level >= s.echoLevel) {
        // A string_view need not end in a null character, so the precision limits what is printed.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    // A sink may remove itself while it runs, so walk a copy.
    if (!s.sinks.empty()) {
        // A sink added during this walk sees its first line at the next write, and one removed by
        // an earlier sink still gets this line.
        auto sinks = s.sinks;
        for (auto& entry : sinks)
            entry.sink(level, text);
    }
}

void Log::SetEchoLevel(LogLevel lowest) {
    state().echoLevel = lowest;
}

int Log::AddSink(Sink sink) {
    LogState& s = state();
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    auto& sinks = state().sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

void Log::SetEchoToStderr(bool echo) {
    state().echo = echo;
}

LogCapture::LogCapture(bool echo) : previousEcho(state().echo) {
    // The sink holds a pointer to this object, so the destructor has to remove it before lines
    // goes away.
    sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        lines.push_back({level, std::string(text)});
    });
    Log::SetEchoToStderr(echo);
}

LogCapture::~LogCapture() {
    Log::RemoveSink(sinkId);
    Log::SetEchoToStderr(previousEcho);
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    for (auto& l : lines)
        if (l.level == level && l.text == text)
            return true;
    return false;
}

bool LogCapture::ContainsSubstring(LogLevel level, std::string_view part) const {
    for (auto& l : lines)
        if (l.level == level && l.text.find(part) != std::string::npos)
            return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines)
        if (l.level == level)
            ++n;
    return n;
}

}  // namespace engine
