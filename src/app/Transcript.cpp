#include "app/Transcript.h"

#include <cmath>
#include <cstdio>

Transcript::Transcript(std::ostream& out, std::function<double()> clock)
    : out(out), clock(std::move(clock)) {}

std::string Transcript::Quote(std::string_view text) {
    std::string q = "\"";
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
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "{\"t\": %.3f", owner.clock());
    text = stamp;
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
    if (!std::isfinite(value))
        return AddRaw(key, "null");
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return AddRaw(key, buffer);
}

Transcript::Line& Transcript::Line::Add(std::string_view key, bool value) {
    return AddRaw(key, value ? "true" : "false");
}

Transcript::Line::~Line() {
    text += "}\n";
    owner.out << text;
    owner.out.flush();
}
