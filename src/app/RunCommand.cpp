#include "app/RunCommand.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/Transcript.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "game/account/PlayerAccount.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"
#include "scenes/StoryScene.h"

namespace {

struct RunOptions {
    std::string script;
    double dt = 1.0 / 60.0;
    double tapEvery = 0;
    std::vector<double> taps;
    bool autoMode = false;
    std::optional<int> skipTo;
    std::string user;
    std::vector<std::pair<std::string, std::string>> keys;
    double maxSeconds = 600;
    double stopAfterEnd = 0;
};

const char* kUsage =
    "usage: velorath run SCRIPT.json [--dt S] [--tap-every S] [--taps T1,T2,...] [--auto] [--skip-to ROWID]\n"
    "                    [--user ID] [--key NAME=VALUE]... [--max-seconds S] [--stop-after-end S]\n";

bool parseDouble(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// Returns an error text, or nothing when the arguments are good.
std::optional<std::string> parseArgs(const std::vector<std::string>& args, RunOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) -> bool {
            if (i + 1 >= args.size())
                return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--auto") {
            o.autoMode = true;
        } else if (a == "--dt" || a == "--tap-every" || a == "--max-seconds" || a == "--stop-after-end") {
            double d;
            if (!value(v) || !parseDouble(v, d) || d < 0)
                return a + " needs a number of seconds";
            if (a == "--dt") {
                if (d <= 0)
                    return "--dt must be above 0";
                o.dt = d;
            } else if (a == "--tap-every") {
                if (d <= 0)
                    return "--tap-every must be above 0";
                o.tapEvery = d;
            } else if (a == "--max-seconds") {
                o.maxSeconds = d;
            } else {
                o.stopAfterEnd = d;
            }
        } else if (a == "--taps") {
            if (!value(v))
                return "--taps needs a list of times";
            std::size_t start = 0;
            while (start <= v.size()) {
                std::size_t comma = v.find(',', start);
                std::string part =
                    v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                double d;
                if (!parseDouble(part, d) || d < 0)
                    return "--taps needs times in seconds separated by commas";
                o.taps.push_back(d);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (a == "--skip-to") {
            int id;
            if (!value(v) || !parseInt(v, id))
                return "--skip-to needs a row ID";
            o.skipTo = id;
        } else if (a == "--user") {
            if (!value(v) || v.empty())
                return "--user needs a user ID";
            o.user = v;
        } else if (a == "--key") {
            if (!value(v))
                return "--key needs NAME=VALUE";
            auto eq = v.find('=');
            if (eq == std::string::npos || eq == 0)
                return "--key needs NAME=VALUE";
            o.keys.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (!a.empty() && a[0] == '-') {
            return "unknown option " + a;
        } else if (o.script.empty()) {
            o.script = a;
        } else {
            return "only one script can be run";
        }
    }
    if (o.script.empty())
        return "no script given";
    std::sort(o.taps.begin(), o.taps.end());
    return std::nullopt;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    RunOptions options;
    if (auto problem = parseArgs(args, options)) {
        err << "velorath run: " << *problem << "\n" << kUsage;
        return 2;
    }

    engine::Harness harness(options.dt);
    engine::Engine& engine = harness.engine();
    Transcript transcript(out, [&engine] { return engine.time(); });

    // Log lines of the run belong in the transcript; load errors also go to stderr.
    bool loading = true;
    engine::Log::SetEchoToStderr(false);
    int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view text) {
        if (loading && level == engine::LogLevel::Error)
            err << text << "\n";
        transcript.Event("Log").Add("level", engine::LogLevelName(level)).Add("text", text);
    });
    struct SinkGuard {
        int id;
        ~SinkGuard() {
            engine::Log::RemoveSink(id);
            engine::Log::SetEchoToStderr(true);
        }
    } guard{sink};

    std::filesystem::path path(options.script);
    std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    ScriptLibrary library = ScriptLibrary::FromFolder(folder);
    DialogueScript* script = library.Load(path.filename().string());
    loading = false;
    if (!script)
        return 2;

    if (!options.user.empty() || !options.keys.empty()) {
        PlayerAccount* account = PlayerAccount::Instance();
        if (account) {
            if (!options.user.empty())
                account->ApplyAccountReply(nlohmann::json{{"user_id", options.user}});
            for (auto& [name, value] : options.keys)
                account->MergeKeyValue(name, value);
        }
    }

    StoryScene story = StoryScene::Build(engine);
    DialogueSystem& system = *story.dialogueSystem;
    std::optional<double> endedAt;
    system.RowPlaying.Add([&](int row) { transcript.Event("RowPlaying").Add("row", row); });
    system.RowDone.Add([&](int row) { transcript.Event("RowDone").Add("row", row); });
    system.ScriptLoaded.Add([&] { transcript.Event("ScriptLoaded"); });
    system.ScriptEnd.Add([&] {
        transcript.Event("ScriptEnd");
        if (!endedAt)
            endedAt = engine.time();
    });

    system.LoadScript(script);
    if (options.autoMode) {
        system.ToggleAuto();
    } else if (options.skipTo) {
        system.SkipToRow(*options.skipTo);
    } else {
        system.PlayRow();
    }

    constexpr double kEpsilon = 1e-9;
    std::size_t nextTap = 0;
    std::int64_t tapCount = 0;  // taps from --tap-every made so far
    const char* reason = "time";
    while (true) {
        if (endedAt && engine.time() + kEpsilon >= *endedAt + options.stopAfterEnd) {
            reason = "end";
            break;
        }
        if (engine.time() + kEpsilon >= options.maxSeconds)
            break;
        const double frameTime = static_cast<double>(harness.Frame() + 1) * options.dt;
        int taps = 0;
        while (nextTap < options.taps.size() && options.taps[nextTap] <= frameTime + kEpsilon) {
            ++taps;
            ++nextTap;
        }
        if (options.tapEvery > 0) {
            while (static_cast<double>(tapCount + 1) * options.tapEvery <= frameTime + kEpsilon) {
                ++taps;
                ++tapCount;
            }
        }
        for (int i = 0; i < taps; ++i)
            engine.QueueFrameStartAction([&system] { system.ScreenClick(); });
        harness.Step();
    }
    transcript.Event("Stopped").Add("reason", reason);
    return 0;
}
