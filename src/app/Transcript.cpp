/*
 * Builds each JSON line in memory and hands it to the stream in one piece. Event starts a Line
 * with the time and the event name, chained Add calls append fields through AddRaw, and the Line's
 * destructor closes the object and writes it. Lines therefore appear in the order they end, not
 * the order they start. TranscriptLog feeds the engine's log into the same path while it lives.
 */
#include "app/Transcript.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/Log.h"

namespace {

// The one place numbers become text. Without a precision: the shortest form that reads back as the
// same value; with one, fixed decimals (room for the 309 digits of the largest double). Not finite:
// null, as JSON has no such number.
template <class T>
std::string numberText(T value, int fixedDecimals = -1) {
    if (!std::isfinite(value))
        return "null";
    // For a double this is 308 + 32 = 340 characters; the longest three-decimal value (sign, 309
    // digits, point, decimals) takes 314. A much larger fixedDecimals needs more room.
    std::array<char, std::numeric_limits<T>::max_exponent10 + 32> buffer;
    const std::to_chars_result written =
        fixedDecimals < 0 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value)
                          : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, fixedDecimals);
    return std::string(buffer.data(), written.ptr);
}

}  // namespace

Transcript::Transcript(std::ostream& out, std::function<double()> clock)
    : out(out), clock(std::move(clock)) {}

std::string Transcript::Quote(std::string_view text) {
    std::string q = "\"";
    // Unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and be escaped
    // as control characters below.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                q += "\\\"";
                break;
            case '\\':
                q += "\\\\";
                break;
            case '\n':
                q += "\\n";
                break;
            case '\r':
                q += "\\r";
                break;
            case '\t':
                q += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    q += buffer;
                } else {
                    q += static_cast<char>(c);
                }
        }
    }
    return q + "\"";
}

Transcript::Line::Line(Transcript& owner, std::string_view event) : owner(owner) {
    // The clock is read when the line starts, not when it is written; 1.5 gives {"t": 1.500. This
    // first field is also why AddRaw can put a comma before every field.
    text = "{\"t\": " + numberText(owner.clock(), 3);
    Add("event", event);
}

Transcript::Line& Transcript::Line::AddRaw(std::string_view key, std::string_view json) {
    text += ", ";
    text += Quote(key);
    text += ": ";
    text += json;
    return *this;
}

Transcript::Line& Transcript::Line::Add(std::string_view key, std::string_view value) {
    return AddRaw(key, Quote(value));
}

Transcript::Line& Transcript::Line::Add(std::string_view key, long long value) {
    return AddRaw(key, std::to_string(value));
}

Transcript::Line& Transcript::Line::Add(std::string_view key, double value) {
    return AddRaw(key, numberText(value));
}

Transcript::Line& Transcript::Line::Add(std::string_view key, float value) {
    return AddRaw(key, numberText(value));
}

Transcript::Line& Transcript::Line::Add(std::string_view key, bool value) {
    return AddRaw(key, value ? "true" : "false");
}

Transcript::Line::~Line() {
    text += "}\n";
    owner.out << text;
    if (owner.flushEachLine)
        owner.out.flush();
}

TranscriptLog::TranscriptLog(Transcript& out, bool verbose, Observer alsoShown) {
    engine::Log::SetEchoToStderr(false);
    // The sink keeps a reference to the transcript, so that must outlive this object; the
    // destructor removes the sink before stderr takes over again.
    sink = engine::Log::AddSink(
        [&out, verbose, alsoShown = std::move(alsoShown)](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Info && !verbose)
                return;
            if (alsoShown)
                alsoShown(level, text);
            out.Event("Log").Add("level", engine::LogLevelName(level)).Add("text", text);
        });
}

TranscriptLog::~TranscriptLog() {
    engine::Log::RemoveSink(sink);
    engine::Log::SetEchoToStderr(true);
}
