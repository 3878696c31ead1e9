#include "app/StoryLaunch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/AssetFolders.h"
#include "game/account/PlayerAccount.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"

bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

bool ParseInteger(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseStoryOption(const std::vector<std::string>& args, std::size_t& i, StoryOptions& o,
                      std::optional<std::string>& error) {
    const std::string& a = args[i];
    std::string v;
    auto value = [&]() -> bool {
        if (i + 1 >= args.size())
            return false;
        v = args[++i];
        return true;
    };
    if (a == "--auto") {
        o.autoMode = true;
    } else if (a == "--tap-every") {
        double d;
        if (!value() || !ParseSeconds(v, d) || d < 0)
            error = a + " needs a number of seconds";
        else if (d <= 0)
            error = "--tap-every must be above 0";
        else
            o.tapEvery = d;
    } else if (a == "--taps") {
        if (!value()) {
            error = "--taps needs a list of times";
            return true;
        }
        std::size_t start = 0;
        while (start <= v.size()) {
            std::size_t comma = v.find(',', start);
            std::string part =
                v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            double d;
            if (!ParseSeconds(part, d) || d < 0) {
                error = "--taps needs times in seconds separated by commas";
                return true;
            }
            o.taps.push_back(d);
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    } else if (a == "--skip-to") {
        int id;
        if (!value() || !ParseInteger(v, id))
            error = "--skip-to needs a row ID";
        else
            o.skipTo = id;
    } else if (a == "--user") {
        if (!value() || v.empty())
            error = "--user needs a user ID";
        else
            o.user = v;
    } else if (a == "--key") {
        std::size_t eq = std::string::npos;
        if (value())
            eq = v.find('=');
        if (eq == std::string::npos || eq == 0)
            error = "--key needs NAME=VALUE";
        else
            o.keys.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (!a.empty() && a[0] == '-') {
        return false;
    } else if (o.script.empty()) {
        o.script = a;
    } else {
        error = "only one script can be played";
    }
    return true;
}

std::optional<std::string> FinishStoryOptions(StoryOptions& options) {
    if (options.script.empty())
        return "no script given";
    std::sort(options.taps.begin(), options.taps.end());
    return std::nullopt;
}

namespace {

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

std::optional<std::string> CheckFrameSeconds(const char* option, double seconds) {
    if (seconds < kMinFrameSeconds || seconds > kMaxFrameSeconds)
        return std::string(option) + " must be from " + secondsText(kMinFrameSeconds) + " to " +
               secondsText(kMaxFrameSeconds) + " second";
    return std::nullopt;
}

std::optional<std::string> CheckGameSeconds(const char* option, double seconds) {
    if (seconds > kMaxGameSeconds)
        return std::string(option) + " must be at most " + secondsText(kMaxGameSeconds) +
               " seconds (a day of game time)";
    return std::nullopt;
}

std::optional<std::string> CheckTapEvery(const StoryOptions& options, double frameSeconds) {
    if (options.tapEvery > 0 && options.tapEvery < frameSeconds)
        return "--tap-every must be at least one frame (" + secondsText(frameSeconds) + " s)";
    return std::nullopt;
}

namespace {

// Relative to where the command runs: scripts/play runs from the repository root.
constexpr const char* kSharedContentFolder = "content";

}  // namespace

StoryLaunch::StoryLaunch() = default;
StoryLaunch::~StoryLaunch() = default;

bool StoryLaunch::LoadScript(const StoryOptions& options) {
    std::filesystem::path path(options.script);
    folder = path.has_parent_path() ? path.parent_path().string() : ".";
    // The chapter's own folder first, so that its pictures win over shared ones of the same name.
    std::vector<std::string> roots{folder};
    std::error_code error;
    if (std::filesystem::is_directory(kSharedContentFolder, error))
        roots.emplace_back(kSharedContentFolder);
    engine::AssetFolders::SetRoots(std::move(roots));
    library = std::make_unique<ScriptLibrary>(ScriptLibrary::FromFolder(folder));
    script = library->Load(path.filename().string());
    return script != nullptr;
}

void StoryLaunch::ApplyPlayer(const StoryOptions& options) {
    if (options.user.empty() && options.keys.empty())
        return;
    PlayerAccount* account = PlayerAccount::Instance();
    if (!account)
        return;
    if (!options.user.empty())
        account->ApplyAccountReply(nlohmann::json{{"user_id", options.user}});
    for (auto& [name, value] : options.keys)
        account->MergeKeyValue(name, value);
}

std::optional<std::string> StoryLaunch::CheckSkipTarget(const StoryOptions& options) const {
    if (options.skipTo && script && script->GetIndexByID(*options.skipTo) < 0)
        return "no row " + std::to_string(*options.skipTo) + " in " + options.script;
    return std::nullopt;
}

void StoryLaunch::BeginPlayback(DialogueSystem& system, const StoryOptions& options) const {
    system.LoadScript(script);
    if (options.skipTo)
        system.SkipToRow(*options.skipTo);
    // Auto mode after a skip starts its countdown on the row the skip played.
    if (options.autoMode)
        system.ToggleAuto();
    else if (!options.skipTo)
        system.PlayRow();
}

int TapSchedule::TakeDue(double time) {
    // Taps are placed on a frame end computed as frame × dt, so a tap at exactly that time belongs to it.
    constexpr double kEpsilon = 1e-9;
    int due = 0;
    while (nextTap < taps.size() && taps[nextTap] <= time + kEpsilon) {
        ++due;
        ++nextTap;
    }
    if (tapEvery > 0) {
        while (static_cast<double>(everyCount + 1) * tapEvery <= time + kEpsilon) {
            ++due;
            ++everyCount;
        }
    }
    return due;
}
