#include "app/RunCommand.h"

#include <unistd.h>

#include <iostream>
#include <memory>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "app/AnalyticsTranscript.h"
#include "app/GameRun.h"
#include "app/NotificationDisplay.h"
#include "app/OptionReader.h"
#include "app/ServerSession.h"
#include "app/StoryLaunch.h"
#include "app/StoryTranscript.h"
#include "app/Transcript.h"
#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/net/HttpClient.h"
#include "engine/services/WallClock.h"
#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/story/ChapterCompletePanel.h"
#include "game/story/DialogueSystem.h"
#include "game/story/Story.h"
#include "scenes/GameScenes.h"
#include "scenes/StoryScene.h"

namespace {

struct RunOptions {
    StoryOptions story;
    double dt = 1.0 / 60.0;
    // Seconds of game time, not of real time: with the default dt the limit is reached after 36000
    // steps if the time scale stays 1.
    double maxSeconds = 600;
    double stopAfterEnd = 0;
    bool traceText = false;
    bool traceStage = false;
    bool lineBuffered = false;
    std::string profile;  // the player's store; empty keeps it in memory
    // Game times at which the app goes to the background (and comes back a frame later), or quits.
    std::optional<double> pauseAt;
    std::optional<double> quitAt;
    std::optional<engine::WallClock::TimePoint> wallClock;  // the local time the run starts at
};

const std::string kUsage =
    std::string(
        "usage: velorath run SCRIPT.json [--dt S] [--tap-every S] [--taps T1,T2,...] [--auto] [--skip-to "
        "ROWID]\n"
        "                    [--user ID] [--key NAME=VALUE]... [--affinity DIR] [--max-seconds S]\n"
        "                    [--stop-after-end S] [--trace-text] [--trace-stage] [--line-buffered]\n"
        "                    [--server URL [--chapter BOOK,CHAPTER]] [--profile NAME] [--assets DIR]...\n"
        "                    [--pause-at S] [--quit-at S] [--wall-clock YYYY-MM-DDTHH:MM:SS]\n"
        "                    [--verbose] ") +
    kAnswerUsage +
    "\n"
    "       velorath run --bundle NAME (--bundles DIR | --content-url URL) [--content-version V] [options]\n"
    "       velorath run --server URL --chapter BOOK,CHAPTER [--type story|cg|prologue] [options]\n"
    "       velorath run --game --server URL [options]   (the whole game; velorath run --game --help)\n"
    "\n"
    "Plays the script headless with a fixed frame time and prints one JSON object per line for every event.\n"
    "With --server and --chapter but no script, the chapter is launched as the menu launches it (a story\n"
    "chapter is started or restarted on the server; cg and prologue runs are not) and played by the\n"
    "story scene from the server's content; taps press Continue on the chapter-complete panel, and the\n"
    "run ends once the chapter has left for the menu. --pause-at and --quit-at send the app to the\n"
    "background (and back a frame later) or quit it that many seconds after playback started, as the\n"
    "taps count; a quit ends the run once its save is in.\n"
    "--assets DIR adds a folder of shared art after the script's own; --verbose adds information lines\n"
    "to the transcript; --trace-text and --trace-stage add every change of the shown text and every move\n"
    "of figures and camera. The transcript is written out as the run goes when stdout is a terminal or\n"
    "with --line-buffered, else in blocks and when it ends. The exit status is 0 when it ran, 2 for bad\n"
    "arguments or a script that does not load.\n"
    "The wall clock, which scheduled notifications follow, starts at the real time, or at --wall-clock in\n"
    "local time, and moves with the game time.\n";

bool readRunOption(const std::vector<std::string>& args, std::size_t& i, RunOptions& o,
                   std::optional<std::string>& error) {
    const std::string& a = args[i];
    if (a == "--trace-text") {
        o.traceText = true;
    } else if (a == "--trace-stage") {
        o.traceStage = true;
    } else if (a == "--line-buffered") {
        o.lineBuffered = true;
    } else if (a == "--profile") {
        if (!ReadTextValue(args, i, o.profile))
            error = "--profile needs a profile name";
    } else if (a == "--pause-at" || a == "--quit-at") {
        double d;
        if (!ReadSecondsValue(args, i, d))
            error = a + " needs a number of seconds";
        else if (!(error = CheckGameSeconds(a.c_str(), d)))
            (a == "--pause-at" ? o.pauseAt : o.quitAt) = d;
    } else if (a == "--dt" || a == "--max-seconds" || a == "--stop-after-end") {
        if (!ReadSecondsValue(args, i,
                              a == "--dt"            ? o.dt
                              : a == "--max-seconds" ? o.maxSeconds
                                                     : o.stopAfterEnd))
            error = a + " needs a number of seconds";
    } else {
        return false;
    }
    return true;
}

// Returns an error text, or nothing when the arguments are good.
std::optional<std::string> parseArgs(const std::vector<std::string>& args, RunOptions& o) {
    if (auto problem = ReadOptions(
            args, {[&](const auto& all, auto& at, auto& error) {
                       return ParseStoryOption(all, at, o.story, error);
                   },
                   [&](const auto& all, auto& at, auto& error) { return readRunOption(all, at, o, error); },
                   [&](const auto& all, auto& at, auto& error) {
                       return ReadWallClockOption(all, at, o.wallClock, error);
                   }}))
        return problem;
    if (auto problem = CheckFrameSeconds("--dt", o.dt))
        return problem;
    if (auto problem = CheckGameSeconds("--max-seconds", o.maxSeconds))
        return problem;
    if (auto problem = CheckTapEvery(o.story, o.dt))
        return problem;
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
    const bool online = !options.story.server.empty();
    const bool chapterRun = options.story.playsChapter;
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
    TranscriptLog logLines(transcript, options.story.verbose,
                           [&](engine::LogLevel level, std::string_view text) {
                               if (loading && level != engine::LogLevel::Info)
                                   err << text << "\n";
                           });
    AnalyticsTranscript analytics(transcript);
    // After the log is routed: the settings may load here, and their lines belong to the run.
    if (online)
        StoryLaunch::UseServer(options.story);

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

    // The story scene being followed: built here for a script, by the scene load of a chapter run.
    engine::Handle<DialogueSystem> tapped;
    std::optional<double> endedAt;
    std::optional<double> playingSince;
    std::unique_ptr<StoryTranscript> events;
    auto followScene = [&](StoryScene& scene) {
        if (!events)
            events = std::make_unique<StoryTranscript>(transcript, options.traceText, options.traceStage);
        events->Attach(scene);
        tapped = engine::Handle<DialogueSystem>(scene.dialogueSystem);
        scene.dialogueSystem->ScriptEnd.Add([&] {
            if (!endedAt)
                endedAt = engine.time();
        });
    };
    if (chapterRun) {
        launch.PrepareGame(engine, [&](StoryScene& scene) {
            followScene(scene);
            // Taps count from the chapter's first row, as a script run's do from its start.
            scene.story->ChapterBegan.Add([&](const ChapterStatus&, GameStatus::ChapterType, int, bool) {
                if (playingSince)
                    return;
                playingSince = static_cast<double>(harness.Frame()) * options.dt;
                if (options.story.autoMode)
                    if (DialogueSystem* playing = tapped.Get())
                        playing->ToggleAuto();
            });
        });
        events = std::make_unique<StoryTranscript>(transcript, options.traceText, options.traceStage);
    } else {
        launch.PrepareGame(engine);
    }
    RunWallClock wallClock(engine, options.wallClock);
    TranscribeNotifications(StartNotificationDelivery(engine), transcript);
    std::optional<StoryScene> built;
    if (!chapterRun) {
        built = StoryScene::Build(engine, launch.Folder());
        // The runner plays the script itself; the chapter run's driver has nothing to do.
        built->story->SetEnabled(false);
        followScene(*built);
    }
    ScriptedAnswers answers(engine, options.story.answers);

    // Online, the story starts once the session has logged in, and the taps count from then.
    ServerSession* session = nullptr;
    std::optional<std::string> launchFailed;
    if (online) {
        session = StoryLaunch::StartSession(engine, options.story, [&](ServerSession& starting) {
            events->TraceServer(starting);
            starting.LaunchFailed.Add([&](const std::string& why) {
                transcript.Event("LaunchFailed").Add("reason", why);
                launchFailed = why;
            });
        });
    }
    auto beginPlayback = [&] {
        playingSince = static_cast<double>(harness.Frame()) * options.dt;
        if (DialogueSystem* playing = tapped.Get())
            launch.BeginPlayback(*playing, options.story);
        events->AfterFrame();
    };
    if (!online)
        beginPlayback();

    // A run with a server ends only once its saves are in, or its time is up.
    auto savesPending = [&] {
        if (!online)
            return false;
        return PlayerAccount::AnySaveUnderWay() || engine::HttpClient::Current().Running() > 0;
    };
    // A chapter run has left for the menu once the menu scene is the active one.
    auto atMenu = [&] {
        const engine::Scene* active = engine.ActiveScene();
        return chapterRun && active && active->Name() == GameScenes::MainMenu;
    };

    constexpr double kEpsilon = 1e-9;
    TapSchedule schedule(options.story);
    const char* reason = "time";
    bool paused = false;
    bool pauseDone = false;
    bool quit = false;
    while (true) {
        if (launchFailed && !savesPending()) {
            reason = "launch";
            break;
        }
        if (quit && !savesPending()) {
            reason = "quit";
            break;
        }
        // The menu's own requests are not the run's; its saves are.
        if (atMenu() && !PlayerAccount::AnySaveUnderWay()) {
            reason = "menu";
            break;
        }
        if (endedAt && engine.time() + kEpsilon >= *endedAt + options.stopAfterEnd && !savesPending() &&
            !(chapterRun && ChapterCompletePanel::Showing())) {
            reason = "end";
            break;
        }
        if (engine.time() + kEpsilon >= options.maxSeconds)
            break;
        if (playingSince && !quit) {
            const double frameTime = static_cast<double>(harness.Frame() + 1) * options.dt - *playingSince;
            const int taps = schedule.TakeDue(frameTime);
            for (int i = 0; i < taps; ++i)
                engine.QueueFrameStartAction([&tapped] { TapStory(tapped); });
        }
        // Frames wait briefly for the server between them, so that game time does not race ahead of a
        // reply on a loaded machine.
        if (online && engine::HttpClient::Current().Running() > 0)
            engine::HttpClient::Current().WaitForActivity(20);
        harness.Step();
        events->AfterFrame();
        answers.AfterFrame();
        if (session && !playingSince && !chapterRun && session->Ready())
            beginPlayback();
        // The app's own comings and goings, between frames as the platform reports them; their times
        // count from the start of playback, as the taps' do.
        const std::optional<double> played =
            playingSince
                ? std::optional<double>(static_cast<double>(harness.Frame()) * options.dt - *playingSince)
                : std::nullopt;
        if (paused) {
            paused = false;
            transcript.Event("App").Add("state", "foreground");
            engine.SendApplicationPause(false);
        } else if (options.pauseAt && !pauseDone && played && *played + kEpsilon >= *options.pauseAt) {
            pauseDone = paused = true;
            transcript.Event("App").Add("state", "background");
            engine.SendApplicationPause(true);
        }
        if (options.quitAt && !quit && played && *played + kEpsilon >= *options.quitAt) {
            quit = true;
            transcript.Event("App").Add("state", "quit");
            engine.SendApplicationQuit();
        }
    }
    transcript.Event("Stopped").Add("reason", reason);
    return 0;
}
