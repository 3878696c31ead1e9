/*
 * Plays a story script or a server chapter in a desktop window, or steps it to a given game time
 * and saves that frame as a picture. Arguments become a PreviewOptions, StoryLaunch fetches and
 * loads the content, and only then is a window opened, so a script that does not load ends with
 * status 2 before one appears. Both modes share the tap, answer and start-of-playback lambdas,
 * which reach the current story scene through two handles. The modes part near the end: the
 * screenshot loop drives the engine itself, while a window run hands those lambdas to the frame
 * loop.
 */
#include "app/PreviewCommand.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/NotificationDisplay.h"
#include "app/OptionReader.h"
#include "app/ServerSession.h"
#include "app/StoryLaunch.h"
#include "app/WindowKeys.h"
#include "app/desktop/DesktopWindow.h"
#include "app/desktop/FrameLoop.h"
#include "app/desktop/MixerAudioBackend.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/Engine.h"
#include "engine/InputDispatcher.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "engine/ads/AdScreen.h"
#include "engine/audio/AudioBackend.h"
#include "engine/net/HttpClient.h"
#include "engine/services/Browser.h"
#include "engine/services/XdgOpen.h"
#include "game/account/PlayerAccount.h"
#include "game/story/DialogueSystem.h"
#include "game/story/Story.h"
#include "game/text/ChoiceDialogueBox.h"
#include "scenes/StoryScene.h"

namespace {

// What the command line asked for. An empty `screenshot` means a window run, and an empty
// `profile` means no player store is opened.
struct PreviewOptions {
    StoryOptions story;
    std::string screenshot;
    // Kept optional so that an explicit `--at 0` can be told from no `--at`, which parseArgs needs
    // to reject `--at` without `--screenshot`.
    std::optional<double> at;
    int width = 1280;
    int height = 720;
    bool showFps = false;
    std::string profile;
};

const std::string kUsage =
    std::string(
        "usage: velorath preview SCRIPT.json [--auto] [--skip-to ROWID] [--user ID] [--key NAME=VALUE]...\n"
        "                        [--affinity DIR] [--tap-every S] [--taps T1,T2,...] [--size WxH] "
        "[--show-fps]\n"
        "                        [--profile NAME] [--screenshot FILE.png [--at SECONDS]] [--assets DIR]...\n"
        "                        [--server URL [--chapter BOOK,CHAPTER]] [--verbose] ") +
    kAnswerUsage +
    "\n"
    "       velorath preview --bundle NAME (--bundles DIR | --content-url URL) [--content-version V] "
    "[options]\n"
    "       velorath preview --server URL --chapter BOOK,CHAPTER [--type story|cg|prologue] [options]\n"
    "\n"
    "With --server and --chapter but no script, the chapter is launched as the menu launches it and played\n"
    "by the story scene from the server's content. Minimising the window sends the game to the\n"
    "background; closing it quits, after the save on the way out has had a moment to reach the server.\n";

// The fixed frame time of a screenshot run, so that the same arguments always give the same picture.
constexpr double kScreenshotFrameSeconds = 1.0 / 60.0;
constexpr int kDefaultFrameRate = 60;

// The lower bound of 1 matters because PreviewCommand divides by this rate to get the frame time.
int configuredFrameRate() {
    return engine::Settings::Current().GetIntAtLeast("TARGET_FRAME_RATE", 1, kDefaultFrameRate);
}

// The result says whether the option is known here, not whether its value is good: a bad value
// sets `error` and still returns true. Options that take a value move `i` onto it.
bool readPreviewOption(const std::vector<std::string>& args, std::size_t& i, PreviewOptions& o,
                       std::optional<std::string>& error) {
    const std::string& a = args[i];
    if (a == "--show-fps") {
        o.showFps = true;
    } else if (a == "--screenshot") {
        if (!ReadTextValue(args, i, o.screenshot))
            error = "--screenshot needs a file name";
    } else if (a == "--at") {
        // `emplace` fills `o.at` before the value is read, so after a failed read it holds a value
        // all the same; only `error` tells the two cases apart.
        if (!ReadSecondsValue(args, i, o.at.emplace()))
            error = "--at needs a number of seconds";
    } else if (a == "--size") {
        // The bounds test comes first, so `--size` as the last argument gives the error without
        // stepping past the end of `args`.
        if (i + 1 >= args.size() || !ParseWindowSize(args[++i], o.width, o.height))
            error = "--size needs WIDTHxHEIGHT in pixels";
    } else if (a == "--profile") {
        if (!ReadTextValue(args, i, o.profile))
            error = "--profile needs a profile name";
    } else {
        return false;
    }
    return true;
}

// Returns an error text, or nothing when the arguments are good. Rules that span several options
// wait until all are read, so `--at 2 --screenshot a.png` and the reverse order are equally valid.
std::optional<std::string> parseArgs(const std::vector<std::string>& args, PreviewOptions& o) {
    if (auto problem = ReadOptions(args, {[&](const auto& all, auto& at, auto& error) {
                                              return ParseStoryOption(all, at, o.story, error);
                                          },
                                          [&](const auto& all, auto& at, auto& error) {
                                              return readPreviewOption(all, at, o, error);
                                          }}))
        return problem;
    if (o.at && o.screenshot.empty())
        return "--at needs --screenshot";
    if (o.at)
        if (auto problem = CheckGameSeconds("--at", *o.at))
            return problem;
    return FinishStoryOptions(o.story);
}

}  // namespace

int PreviewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Tested before parsing, so a request for help succeeds even beside arguments that would be
    // refused.
    if (WantsHelp(args)) {
        out << kUsage;
        return 0;
    }
    PreviewOptions options;
    if (auto problem = parseArgs(args, options)) {
        err << "velorath preview: " << *problem << "\n" << kUsage;
        return 2;
    }
    // The console shows warnings and errors; information lines only when asked for.
    engine::Log::SetEchoLevel(options.story.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    // Puts the process-wide echo level back on every return below, early ones included.
    struct EchoLevel {
        ~EchoLevel() { engine::Log::SetEchoLevel(engine::LogLevel::Info); }
    } echoLevel;
    const bool screenshotMode = !options.screenshot.empty();
    const int targetFrameRate = configuredFrameRate();
    const double frameSeconds = screenshotMode ? kScreenshotFrameSeconds : 1.0 / targetFrameRate;
    // This check needs the frame time, which depends on the mode and the configured rate, so it
    // cannot be part of parseArgs. At a rate of 50 a window run has frames of 0.02 s; a screenshot
    // run has 1/60 s whatever the setting.
    if (auto problem = CheckTapEvery(options.story, frameSeconds)) {
        err << "velorath preview: " << *problem << "\n" << kUsage;
        return 2;
    }

    // Declared in the order that lets each outlive its users: the engine goes first, while the audio
    // backend it talks to, the store it reads and the window it is drawn in still exist.
    std::unique_ptr<desktop::DesktopWindow> window;
    std::unique_ptr<desktop::SceneRenderer> renderer;
    std::unique_ptr<desktop::MixerAudioBackend> audio;
    std::unique_ptr<engine::KeyValueStore> profileStore;
    // Declared after the backend and the store, so it is destroyed before them and the global
    // pointers are cleared while their targets still exist.
    struct Restore {
        ~Restore() {
            engine::Audio::SetBackend(nullptr);
            engine::PlayerPrefs::SetStore(nullptr);
        }
    } restore;
    const bool online = options.story.signsIn;
    const bool chapterRun = options.story.playsChapter;
    if (online)
        StoryLaunch::UseServer(options.story);
    NotificationSession notifications(!options.profile.empty() && !screenshotMode);
    StoryLaunch launch;
    if (!launch.FetchChapter(options.story, err))
        return 2;
    engine::Engine engine;

    if (!launch.LoadScript(options.story))
        return 2;
    // Has to follow LoadScript, since the target row is looked for in the loaded script.
    if (auto problem = launch.CheckSkipTarget(options.story)) {
        err << "velorath preview: " << *problem << "\n";
        return 2;
    }

    std::string error;
    window = desktop::DesktopWindow::Open({"Velorath", options.width, options.height}, error);
    if (!window) {
        err << "velorath preview: " << error << "\n";
        return 1;
    }
    renderer = std::make_unique<desktop::SceneRenderer>(window->Renderer());
    // A screenshot run races through its frames; it stays silent and opens no pages.
    if (!screenshotMode) {
        engine::Browser::SetOpener([](const std::string& url) { engine::OpenWithXdgOpen(url); });
        // No audio backend is not an error: the preview goes on without setting one.
        audio = desktop::MixerAudioBackend::Open();
        if (audio)
            engine::Audio::SetBackend(audio.get());
    }
    // Applies to screenshot runs too, unlike notifications, which need both a profile and a window
    // run.
    if (!options.profile.empty()) {
        profileStore = engine::SqliteKeyValueStore::Open(engine::DefaultProfileStorePath(options.profile));
        engine::PlayerPrefs::SetStore(profileStore.get());
    }

    if (!online)
        StoryLaunch::ApplyPlayer(options.story);
    // The story scene played: built here for a script, by the scene load of a chapter run.
    engine::Handle<DialogueSystem> system;
    engine::Handle<ChoiceDialogueBox> choice;
    // Points both handles at a scene. The tap, click and key lambdas capture the handles by
    // reference, so they follow a newly loaded scene without being registered again; until a
    // chapter's scene loads the handles are empty.
    auto follow = [&system, &choice](StoryScene& scene) {
        system = engine::Handle<DialogueSystem>(scene.dialogueSystem);
        choice = engine::Handle<ChoiceDialogueBox>(scene.boxes.choice);
    };
    // The explicit std::function type is needed because a capturing lambda and nullptr have no
    // common type for the conditional.
    launch.PrepareGame(engine, chapterRun ? std::function<void(StoryScene&)>(follow) : nullptr);
    if (!chapterRun) {
        StoryScene story = StoryScene::Build(engine, launch.Folder());
        // The preview plays the script itself; the chapter run's driver has nothing to do.
        story.story->SetEnabled(false);
        // `story` ends with this block; the handles keep what later code needs of it.
        follow(story);
    }
    // The tap waits for the start of a frame, and the handle is copied when the tap is made, so it
    // stays aimed at the scene that was current then.
    auto tap = [&engine, &system] { engine.QueueFrameStartAction([target = system] { TapStory(target); }); };
    // A click that lands on no UI is a tap on the story; a tap-catching control of the scene handles its
    // own clicks, and they count as UI here, as do the popups and the loading overlay that catch them.
    engine.Input().onClickAnywhere.Add([&system](const engine::PointerEvent& event) {
        if (!event.hitUI)
            TapStory(system);
    });
    ScriptedAnswers answers(engine, options.story.answers);
    // A chapter that does not start would leave the window dark for ever; the console says why.
    std::optional<std::string> launchFailed;
    // Stays null offline, which beginWhenReady takes as nothing to wait for. The failure handler
    // is attached in the callback, while the session is still starting. Only the screenshot loop
    // reads `launchFailed`; in a window run the log line is the handler's visible effect.
    ServerSession* session =
        online ? StoryLaunch::StartSession(engine, options.story,
                                           [&](ServerSession& starting) {
                                               starting.LaunchFailed.Add([&](const std::string& why) {
                                                   launchFailed = why;
                                                   engine::Log::Error("The chapter does not start: " + why);
                                               });
                                           })
               : nullptr;
    bool playing = false;
    // A script starts at once offline, and online once the session has logged in.
    auto beginWhenReady = [&] {
        // Safe to call after every frame: `playing` lets playback begin once at most, and a
        // chapter run never begins here because its own story driver plays it.
        if (playing || chapterRun || (session && !session->Ready()))
            return;
        playing = true;
        if (DialogueSystem* s = system.Get())
            launch.BeginPlayback(*s, options.story);
    };
    // Offline this starts the script before the first frame, so even a picture at time 0 is taken
    // after playback has begun.
    beginWhenReady();
    TapSchedule schedule(options.story);
    // Must run before the frame is stepped, as the taps it queues act at that frame's start.
    // Several taps can fall due in one frame, and each is queued separately.
    auto queueTaps = [&](double frameEnd) {
        for (int i = schedule.TakeDue(frameEnd); i > 0; --i)
            tap();
    };

    if (screenshotMode) {
        // Without `--at` the loop below does not run at all, and the picture shows the scene
        // before any frame was stepped.
        const double at = options.at.value_or(0);
        // A time scale of 0 would never get there; give up after a generous stretch of real frames.
        const double giveUpAt = at + 3600;
        std::int64_t frame = 0;
        // The small tolerance keeps rounding from adding a frame: with `--at 1`, a clock a hair
        // short of 1 after 60 frames still counts as there. Giving up does not fail the run; the
        // picture is saved and the printed line carries the time actually reached.
        while (engine.time() + 1e-9 < at && engine.unscaledTime() < giveUpAt) {
            // Window events are dropped so that input cannot change the picture; a false result
            // ends the run with no file written.
            if (!window->DiscardEvents())
                return 1;
            // Worked out from the frame number rather than by adding up, so rounding errors do not
            // build up: frame 0 ends at 1/60 s and frame 119 at 2 s.
            const double frameEnd = static_cast<double>(frame + 1) * kScreenshotFrameSeconds;
            queueTaps(frameEnd);
            // A scripted run does not outpace the server's replies.
            if (online && engine::HttpClient::Current().Running() > 0)
                engine::HttpClient::Current().WaitForActivity(20);
            engine.StepTo(frameEnd);
            answers.AfterFrame();
            // A session that became ready during this step starts its script here, so the story
            // first advances in the next frame.
            beginWhenReady();
            ++frame;
            // Ends with status 1 instead of saving a picture of a chapter that never began.
            if (launchFailed) {
                err << "velorath preview: no picture: the chapter does not start: " << *launchFailed << "\n";
                return 1;
            }
        }
        // Nothing is drawn while stepping; this is the one frame rendered, so the screen size is
        // brought up to date just before it.
        engine.Input().screenSize = window->PixelSize();
        renderer->Draw(engine);
        if (!window->SaveScreenshot(options.screenshot, error)) {
            err << "velorath preview: cannot save '" << options.screenshot << "': " << error << "\n";
            return 1;
        }
        // The size reported is the window's own in pixels, which need not equal the `--size` asked
        // for.
        const engine::Vec2 size = window->PixelSize();
        char line[64];
        std::snprintf(line, sizeof line, "%.0fx%.0f at %.3f s", static_cast<double>(size.x),
                      static_cast<double>(size.y), engine.time());
        out << "velorath preview: saved " << options.screenshot << " (" << line << ")\n";
        return 0;
    }

    // Declared after the engine, so it is gone before the engine is.
    DesktopNotifier notifier(StartNotificationDelivery(engine));
    desktop::FrameLoopOptions loop;
    loop.targetFrameRate = targetFrameRate;
    loop.showFrameTime = options.showFps;
    loop.beforeFrame = queueTaps;
    // The same order as in the screenshot loop: answers first, then a possible start of playback.
    loop.afterFrame = [&answers, &beginWhenReady] {
        answers.AfterFrame();
        beginWhenReady();
    };
    // Lets the loop see saves still on their way to the server after a quit; offline there is
    // nothing to wait for.
    if (online)
        loop.busyAfterQuit = &PlayerAccount::AnySaveUnderWay;
    desktop::KeyHandlers keys;
    keys.tap = tap;
    keys.confirm = [&engine] { return WindowKeys::PressPopup(engine, WindowKeys::PopupKey::Confirm); };
    keys.cancel = [&engine] { return WindowKeys::PressPopup(engine, WindowKeys::PopupKey::Cancel); };
    // The story scene of a chapter run comes with its scene load, so the choice is looked up when pressed.
    keys.choose = [&engine, &choice](int option) {
        return WindowKeys::PressChoice(engine, choice.Get(), option);
    };
    keys.toggleAuto = [&system] {
        if (DialogueSystem* s = system.Get())
            s->ToggleAuto();
    };
    // Returns when the window run is over; the statistics are used only for the `--show-fps`
    // summary.
    const desktop::FrameStats stats = desktop::RunFrameLoop(*window, *renderer, engine, keys, loop);
    if (options.showFps) {
        char line[160];
        std::snprintf(line, sizeof line, "%d frames, median frame %.2f ms, median work %.2f ms (%s%s)\n",
                      stats.frames, stats.medianIntervalMs, stats.medianWorkMs,
                      window->RendererName().c_str(), window->HasVSync() ? ", vsync" : "");
        out << "velorath preview: " << line;
    }
    return 0;
}
