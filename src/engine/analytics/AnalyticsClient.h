#pragma once
// The analytics service the game reports usage events to: an event is a name with optional named
// integer parameters. The game reaches the process-wide client through Analytics; what a client does
// with an event (send it, store it, drop it) is its own business.

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

struct AnalyticsParameter {
    std::string name;
    int value = 0;
};

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) = 0;
};

// The local stand-in for the service: every event is an information line in the log and, when it has
// a file, one JSON line appended to it ({"event": ..., "parameters": {...}, "time": unix seconds}). A
// file that cannot be written costs a warning and the event still reaches the log.
class LocalAnalytics : public AnalyticsClient {
public:
    // An empty path logs only.
    explicit LocalAnalytics(std::string filePath = {});

    void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;

    const std::string& FilePath() const { return filePath; }

private:
    std::string filePath;
    bool warnedAboutFile = false;
};

// Where the stand-in keeps its events by default: velorath/analytics.jsonl in the user's data folder.
std::string DefaultAnalyticsFilePath();

// The process-wide analytics client. It forwards to the client given to SetClient, which it does not
// own; until one is given it uses a LocalAnalytics that writes to the log only.
class Analytics {
public:
    // nullptr goes back to the built-in log-only client.
    static void SetClient(AnalyticsClient* client);
    static AnalyticsClient& Client();

    static void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters = {}) {
        Client().LogEvent(name, parameters);
    }
    static void LogEvent(std::string_view name, std::initializer_list<AnalyticsParameter> parameters) {
        Client().LogEvent(name, std::span<const AnalyticsParameter>(parameters.begin(), parameters.size()));
    }
};

}  // namespace engine
