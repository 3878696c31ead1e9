#include "app/RunCommand.h"

#include <unistd.h>

#include <iostream>
#include <optional>

#include "app/GameRun.h"
#include "app/NotificationDisplay.h"
#include "app/ServerSession.h"
#include "app/StoryLaunch.h"
#include "app/StoryTranscript.h"
#include "app/Transcript.h"
#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/net/HttpClient.h"
#include "engine/services/WallClock.h"
#include "game/account/PlayerAccount.h"
#include "game/story/DialogueSystem.h"
#include "scenes/StoryScene.h"

namespace {

struct RunOptions {
    StoryOptions story;
    double dt = 1.0 / 60.0;
    double maxSeconds = 600;
    double stopAfterEnd = 0;
    bool traceText = false;
    bool traceStage = false;
    bool lineBuffered = false;
    std::string server;   // the game server's base URL; empty plays offline
    std::string profile;  // the player's store; empty keeps it in memory
    std::optional<std::pair<int, int>> chapter;
    std::optional<engine::WallClock::TimePoint> wallClock;  // the local time the run starts at
};

const std::string kUsage =
    std::string(
        "usage: velorath run SCRIPT.json [--dt S] [--tap-every S] [--taps T1,T2,...] [--auto] [--skip-to "
        "ROWID]\n"
        "                    [--user ID] [--key NAME=VALUE]... [--affinity DIR] [--max-seconds S]\n"
        "                    [--stop-after-end S] [--trace-text] [--trace-stage] [--line-buffered]\n"
        "                    [--server URL [--chapter BOOK,CHAPTER]] [--profile NAME] [--assets DIR]...\n"
        "                    [--wall-clock YYYY-MM-DDTHH:MM:SS]\n"
        "                    [--verbose] ") +
    kAnswerUsage +
    "\n"
    "       velorath run --bundle NAME (--bundles DIR | --content-url URL) [--content-version V] [options]\n"
    "       velorath run --game --server URL [options]   (the whole game; velorath run --game --help)\n"
    "\n"
    "Plays the script headless with a fixed frame time and prints one JSON object per line for every event.\n"
    "--assets DIR adds a folder of shared art after the script's own; --verbose adds information lines\n"
    "to the transcript; --trace-text and --trace-stage add every change of the shown text and every move\n"
    "of figures and camera. The transcript is written out as the run goes when stdout is a terminal or\n"
    "with --line-buffered, else in blocks and when it ends. The exit status is 0 when it ran, 2 for bad\n"
    "arguments or a script that does not load.\n"
    "The wall clock, which scheduled notifications follow, starts at the real time, or at --wall-clock in\n"
    "local time, and moves with the game time.\n";

// "BOOK,CHAPTER" as two integers.
bool parseChapter(const std::string& text, std::pair<int, int>& out) {
    const std::size_t comma = text.find(',');
    return comma != std::string::npos && ParseInteger(text.substr(0, comma), out.first) &&
           ParseInteger(text.substr(comma + 1), out.second);
}

// Returns an error text, or nothing when the arguments are good.
std::optional<std::string> parseArgs(const std::vector<std::string>& args, RunOptions& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> error;
        if (ParseStoryOption(args, i, o.story, error)) {
            if (error)
                return error;
            continue;
        }
        const std::string& a = args[i];
        if (a == "--trace-text") {
            o.traceText = true;
        } else if (a == "--trace-stage") {
            o.traceStage = true;
        } else if (a == "--line-buffered") {
            o.lineBuffered = true;
        } else if (a == "--server") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return "--server needs the game server's URL";
            o.server = args[++i];
        } else if (a == "--profile") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                return "--profile needs a profile name";
            o.profile = args[++i];
        } else if (a == "--chapter") {
            std::pair<int, int> chapter;
            if (i + 1 >= args.size() || !parseChapter(args[++i], chapter))
                return "--chapter needs BOOK,CHAPTER";
            o.chapter = chapter;
        } else if (a == "--wall-clock") {
            if (i + 1 >= args.size() || !(o.wallClock = ParseLocalDateTime(args[++i])))
                return "--wall-clock needs a local date and time, YYYY-MM-DDTHH:MM:SS";
        } else if (a == "--dt" || a == "--max-seconds" || a == "--stop-after-end") {
            double d;
            if (i + 1 >= args.size() || !ParseSeconds(args[++i], d) || d < 0)
                return a + " needs a number of seconds";
            if (a == "--dt") {
                o.dt = d;
            } else if (a == "--max-seconds") {
                o.maxSeconds = d;
            } else {
                o.stopAfterEnd = d;
            }
        } else {
            return "unknown option " + a;
        }
    }
    if (auto problem = CheckFrameSeconds("--dt", o.dt))
        return problem;
    if (auto problem = CheckGameSeconds("--max-seconds", o.maxSeconds))
        return problem;
    if (auto problem = CheckTapEvery(o.story, o.dt))
        return problem;
    o.story.signsIn = !o.server.empty();
    if (o.chapter && o.server.empty())
        return "--chapter needs --server";
    if (!o.server.empty() && !o.story.keys.empty() && !o.chapter)
        return "--key with --server needs --chapter, the chapter whose save carries the keys";
    return FinishStoryOptions(o.story);
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsGame(args))
        return GameRunCommand(args, out, err);
    if (WantsHelp(args)) {
        out << kUsage;
        return 0;
    }
    RunOptions options;
    if (auto problem = parseArgs(args, options)) {
        err << "velorath run: " << *problem << "\n" << kUsage;
        return 2;
    }

    std::unique_ptr<engine::KeyValueStore> profileStore;
    if (!options.profile.empty()) {
        profileStore = engine::SqliteKeyValueStore::Open(engine::DefaultProfileStorePath(options.profile));
        engine::PlayerPrefs::SetStore(profileStore.get());
    }
    struct StoreGuard {
        ~StoreGuard() { engine::PlayerPrefs::SetStore(nullptr); }
    } storeGuard;
    NotificationSession notifications(!options.profile.empty());
    const bool online = !options.server.empty();
    if (online)
        engine::Settings::Current().Set("GAME_SERVER_URL", options.server);
    StoryLaunch launch;
    if (!launch.FetchChapter(options.story, err))
        return 2;

    engine::Harness harness(options.dt);
    engine::Engine& engine = harness.engine();
    Transcript transcript(out, [&engine] { return engine.time(); });
    // A terminal shows the run as it goes; a file or a pipe gets the transcript in blocks, and whole
    // when the run ends.
    transcript.SetFlushEachLine(options.lineBuffered || (&out == &std::cout && isatty(STDOUT_FILENO)));
    struct FlushAtEnd {
        Transcript& transcript;
        ~FlushAtEnd() { transcript.Flush(); }
    } flushAtEnd{transcript};

    // Log lines of the run belong in the transcript, information lines only with --verbose; what loading
    // finds wrong also goes to stderr, where an author sees it.
    bool loading = true;
    const bool verbose = options.story.verbose;
    engine::Log::SetEchoToStderr(false);
    int sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Info && !verbose)
            return;
        if (loading && level != engine::LogLevel::Info)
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

    const bool loaded = launch.LoadScript(options.story);
    loading = false;
    if (!loaded)
        return 2;
    if (auto problem = launch.CheckSkipTarget(options.story)) {
        err << "velorath run: " << *problem << "\n";
        return 2;
    }
    if (!online)
        StoryLaunch::ApplyPlayer(options.story);
    launch.PrepareGame(engine);
    RunWallClock wallClock(engine, options.wallClock);
    TranscribeNotifications(StartNotificationDelivery(engine), transcript);

    StoryScene story = StoryScene::Build(engine, launch.Folder());
    DialogueSystem& system = *story.dialogueSystem;
    // The story scene may be switched away; taps reach it only while it lives.
    engine::Handle<DialogueSystem> tapped(story.dialogueSystem);
    StoryTranscript events(transcript, story, options.traceText, options.traceStage);
    ScriptedAnswers answers(engine, options.story.answers);
    std::optional<double> endedAt;
    system.ScriptEnd.Add([&] {
        if (!endedAt)
            endedAt = engine.time();
    });

    // Online, the story starts once the session has logged in, and the taps count from then.
    ServerSession* session = nullptr;
    if (online) {
        session = engine.CreateObject("ServerSession")->AddComponent<ServerSession>();
        events.TraceServer(*session);
        ServerSessionOptions sessionOptions{options.story.user, options.chapter, {}};
        for (const auto& [name, value] : options.story.keys)
            sessionOptions.keys.emplace_back(name, value);
        session->Begin(std::move(sessionOptions));
    }
    std::optional<double> playingSince;
    auto beginPlayback = [&] {
        playingSince = static_cast<double>(harness.Frame()) * options.dt;
        if (DialogueSystem* playing = tapped.Get())
            launch.BeginPlayback(*playing, options.story);
        events.AfterFrame();
    };
    if (!online)
        beginPlayback();

    // A run with a server ends only once its saves are in, or its time is up.
    auto savesPending = [&] {
        if (!online)
            return false;
        PlayerAccount* account = PlayerAccount::Instance();
        return (account && account->PendingSaves() > 0) || engine::HttpClient::Current().Running() > 0;
    };

    constexpr double kEpsilon = 1e-9;
    TapSchedule schedule(options.story);
    const char* reason = "time";
    while (true) {
        if (endedAt && engine.time() + kEpsilon >= *endedAt + options.stopAfterEnd && !savesPending()) {
            reason = "end";
            break;
        }
        if (engine.time() + kEpsilon >= options.maxSeconds)
            break;
        if (playingSince) {
            const double frameTime = static_cast<double>(harness.Frame() + 1) * options.dt - *playingSince;
            const int taps = schedule.TakeDue(frameTime);
            for (int i = 0; i < taps; ++i)
                engine.QueueFrameStartAction([tapped] { TapStory(tapped); });
        }
        // Frames wait briefly for the server between them, so that game time does not race ahead of a
        // reply on a loaded machine.
        if (online && engine::HttpClient::Current().Running() > 0)
            engine::HttpClient::Current().WaitForActivity(20);
        harness.Step();
        events.AfterFrame();
        answers.AfterFrame();
        if (session && !playingSince && session->Ready())
            beginPlayback();
    }
    transcript.Event("Stopped").Add("reason", reason);
    return 0;
}
