#pragma once
// The game's diagnostic log: information, warning and error lines of plain text, no timestamps.
// Lines go to stderr by default; tests install a capture to assert them. Not thread-safe by design:
// everything logs from the main thread.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

std::string_view LogLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Adds a sink that sees every line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // While false, lines are not echoed to stderr (sinks still see them).
    static void SetEchoToStderr(bool echo);
    // Lines below this level are not echoed to stderr (sinks still see them); Info echoes every line.
    static void SetEchoLevel(LogLevel lowest);
};

// Collects every line written while it lives and keeps stderr quiet; for tests.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines; }
    bool Contains(LogLevel level, std::string_view text) const;
    bool ContainsSubstring(LogLevel level, std::string_view part) const;
    int Count(LogLevel level) const;
    void Clear() { lines.clear(); }

private:
    std::vector<LogLine> lines;
    int sinkId;
    bool previousEcho;
};

}  // namespace engine
