#pragma once
// The headless runner's transcript: one JSON object per line for every event, stamped with the game
// time in seconds with three decimals. Every other number is written in its shortest form that reads
// back as the same value (a float as a float). Every subsystem's events go through this one writer.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

class Transcript {
public:
    class Line {
    public:
        Line& Add(std::string_view key, std::string_view value);
        Line& Add(std::string_view key, const char* value) { return Add(key, std::string_view(value)); }
        Line& Add(std::string_view key, const std::string& value) {
            return Add(key, std::string_view(value));
        }
        Line& Add(std::string_view key, long long value);
        Line& Add(std::string_view key, int value) { return Add(key, static_cast<long long>(value)); }
        Line& Add(std::string_view key, double value);
        Line& Add(std::string_view key, float value);
        Line& Add(std::string_view key, bool value);
        // A value that is already JSON text (arrays, objects).
        Line& AddRaw(std::string_view key, std::string_view json);
        ~Line();
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;

    private:
        friend class Transcript;
        Line(Transcript& owner, std::string_view event);
        Transcript& owner;
        std::string text;
    };

    Transcript(std::ostream& out, std::function<double()> clock);
    // Writes every line through at once (for a terminal, or a reader that follows the run), instead of
    // leaving the stream to write in blocks; a long run spends most of its time flushing otherwise.
    void SetFlushEachLine(bool flush) { flushEachLine = flush; }
    void Flush() { out.flush(); }
    // Starts a line for an event; it is written when the returned line goes out of scope.
    Line Event(std::string_view event) { return Line(*this, event); }

    static std::string Quote(std::string_view text);

private:
    std::ostream& out;
    std::function<double()> clock;
    bool flushEachLine = false;
};

namespace engine {
enum class LogLevel;
}

// While it lives, the game's log lines are transcript events instead of stderr lines; information lines
// only when `verbose`. `alsoShown` sees each line that is written, before its event.
class TranscriptLog {
public:
    using Observer = std::function<void(engine::LogLevel level, std::string_view text)>;
    TranscriptLog(Transcript& out, bool verbose, Observer alsoShown = {});
    ~TranscriptLog();
    TranscriptLog(const TranscriptLog&) = delete;
    TranscriptLog& operator=(const TranscriptLog&) = delete;

private:
    int sink;
};
