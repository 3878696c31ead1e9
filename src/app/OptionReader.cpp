/*
 * Walks a command line by offering each argument to the readers until one takes it. A reader
 * leaves `i` on the last argument it used, and the loop's own step then moves to the next option.
 */
#include "app/OptionReader.h"

#include "app/NotificationDisplay.h"
#include "app/StoryLaunch.h"

std::optional<std::string> ReadOptions(const std::vector<std::string>& args,
                                       const std::vector<OptionReader>& readers) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> error;
        bool taken = false;
        for (const OptionReader& read : readers)
            if ((taken = read(args, i, error)))
                break;
        // Checked before `taken`, so a reader's own message wins over "unknown option".
        if (error)
            return error;
        if (!taken)
            return "unknown option " + args[i];
    }
    return std::nullopt;
}

bool ReadTextValue(const std::vector<std::string>& args, std::size_t& i, std::string& into) {
    if (i + 1 >= args.size() || args[i + 1].empty())
        return false;
    into = args[++i];
    return true;
}

bool ReadSecondsValue(const std::vector<std::string>& args, std::size_t& i, double& into) {
    double seconds;
    // `i` moves even when the text is not a valid number, but `into` keeps its old value then.
    if (i + 1 >= args.size() || !ParseSeconds(args[++i], seconds) || seconds < 0)
        return false;
    into = seconds;
    return true;
}

bool ReadWallClockOption(const std::vector<std::string>& args, std::size_t& i,
                         std::optional<engine::WallClock::TimePoint>& into,
                         std::optional<std::string>& error) {
    if (args[i] != "--wall-clock")
        return false;
    // A bad date also clears `into`.
    if (i + 1 >= args.size() || !(into = ParseLocalDateTime(args[++i])))
        error = "--wall-clock needs a local date and time, YYYY-MM-DDTHH:MM:SS";
    return true;
}
