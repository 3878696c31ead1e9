/*
 * Plays the game without a window at a fixed frame time and writes what happens as a transcript.
 * The options are parsed and checked first; then the engine, the transcript and the observers are
 * set up, and the Login scene is loaded. Each turn of the main loop tests the stop conditions,
 * delivers the presses and story taps due in the coming frame, steps the harness and lets the
 * observers look at the result. After the loop come an optional screenshot, the quit signal and a
 * short wait for saves. Locals are destroyed in reverse order, and the log and flush guards rely
 * on that.
 */
#include "app/GameRun.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>

#include "app/AnalyticsTranscript.h"
#include "app/GameSetup.h"
#include "app/GameTranscript.h"
#include "app/NotificationDisplay.h"
#include "app/OptionReader.h"
#include "app/ScriptedAnswers.h"
#include "app/StoryLaunch.h"
#include "app/StoryTranscript.h"
#include "app/Transcript.h"
#include "app/desktop/DesktopWindow.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/loading/SceneRegistry.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/RichTextLabel.h"
#include "game/account/PlayerAccount.h"
#include "game/story/DialogueSystem.h"
#include "game/story/Story.h"
#include "scenes/GameScenes.h"
#include "scenes/SceneButtons.h"
#include "scenes/StoryScene.h"

namespace {

// Measured in game time from the quit signal, so it is an upper limit in frames: 180 at 1/60 s
// each.
constexpr double kQuitGraceSeconds = 3;

struct GameOptions : GameLaunchOptions {
    double dt = 1.0 / 60.0;
    double maxSeconds = 300;
    std::string stopOnScene;
    bool listButtons = false;
    bool lineBuffered = false;
    std::optional<engine::WallClock::TimePoint> wallClock;  // the local time the run starts at
    bool verbose = false;
    // --tap-every and --taps, read as the story runner reads them.
    StoryOptions story;
};

const std::string kUsage =
    std::string(
        "usage: velorath run --game --server URL [--content-url URL] [--press NAME@SECONDS]...\n"
        "                    [--slide NAME=VALUE@SECONDS]... [--profile NAME] [--dt S] [--max-seconds S]\n"
        "                    [--stop-on-scene NAME] [--screenshot FILE.png [--size WxH]]\n"
        "                    [--wall-clock YYYY-MM-DDTHH:MM:SS] [--tap-every S] [--taps T1,T2,...]\n"
        "                    [--line-buffered] [--verbose] ") +
    kAnswerUsage +
    "\n"
    "       velorath run --game --list-buttons\n"
    "\n"
    "Plays the whole game headless from the \"Login\" scene with a fixed frame time and prints one JSON\n"
    "object per line for every event. --press presses the button or toggle of that name (see\n"
    "--list-buttons) at that game time, as a tap on its middle would, so a popup or the loading overlay\n"
    "over it takes the press. --slide presses the slider of that name (NAME=VALUE in --list-buttons)\n"
    "where its value would be VALUE, as a tap on its track would. The content server is the game\n"
    "server's \"vantrel2bundle/\" unless --content-url names another.\n"
    "The run stops after --max-seconds (300) or once --stop-on-scene's scene is active; --screenshot then\n"
    "saves its last frame as a PNG (1280x720 unless --size says otherwise; without a display, set\n"
    "SDL_VIDEODRIVER=dummy) and lists the texts it shows. Then the game closes as a player's would: a\n"
    "chapter under way saves where it is, and the run waits up to 3 s of game time for its saves.\n"
    "The wall clock, which scheduled notifications follow, starts at the real time, or at --wall-clock\n"
    "in local time, and moves with the game time.\n"
    "While a chapter plays in the \"Story\" scene, --tap-every taps the story every S seconds and --taps at\n"
    "those times, both counted from the chapter's start; a tap on the chapter-complete panel presses its\n"
    "Continue. --prompt answers the name prompt and --choose the choices, as in a story run.\n";

// Returns whether the option belongs to this reader, not whether it was correct: a known option
// with a bad value returns true and sets `error`. False leaves the argument to another reader. `i`
// is a reference so that helpers taking a value can move past it.
bool readGameOption(const std::vector<std::string>& args, std::size_t& i, GameOptions& o,
                    std::optional<std::string>& error) {
    const std::string& a = args[i];
    // Nothing to store, since the option only selects this command, but it must be recognised here
    // or the function would return false for it.
    if (a == "--game") {
    } else if (a == "--list-buttons") {
        o.listButtons = true;
    } else if (a == "--line-buffered") {
        o.lineBuffered = true;
    } else if (a == "--verbose") {
        o.verbose = true;
    } else if (a == "--tap-every" || a == "--taps") {
        // The result can be ignored because the name is already known to match; a bad value is
        // reported through `error`.
        ParseStoryOption(args, i, o.story, error);
    } else if (a == "--stop-on-scene") {
        if (!ReadTextValue(args, i, o.stopOnScene))
            error = a + " needs a scene name";
    } else if (a == "--dt" || a == "--max-seconds") {
        if (!ReadSecondsValue(args, i, a == "--dt" ? o.dt : o.maxSeconds))
            error = a + " needs a number of seconds";
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> parseArgs(const std::vector<std::string>& args, GameOptions& o) {
    // The launch options, this command's own and the wall clock each have a reader with the same
    // contract as readGameOption. The first problem found ends the parsing.
    if (auto problem = ReadOptions(
            args,
            {[&](const auto& all, auto& at, auto& error) { return ParseGameLaunchOption(all, at, o, error); },
             [&](const auto& all, auto& at, auto& error) { return readGameOption(all, at, o, error); },
             [&](const auto& all, auto& at, auto& error) {
                 return ReadWallClockOption(all, at, o.wallClock, error);
             }}))
        return problem;
    // Listing the buttons plays nothing, so it needs no server and skips all the checks below.
    if (o.listButtons)
        return std::nullopt;
    if (o.server.empty())
        return "--game needs --server URL";
    // The frame time is checked first because CheckTapEvery further down uses it.
    if (auto problem = CheckFrameSeconds("--dt", o.dt))
        return problem;
    if (auto problem = CheckGameSeconds("--max-seconds", o.maxSeconds))
        return problem;
    if (auto problem = CheckTapEvery(o.story, o.dt))
        return problem;
    // The times may be typed in any order; "--taps 5,2" becomes 2, 5.
    std::sort(o.story.taps.begin(), o.story.taps.end());
    return FinishGameLaunchOptions(o);
}

int listButtons(std::ostream& out) {
    engine::SceneRegistry registry;
    GameScenes::Register(registry, ".");
    for (const auto& [scene, buttons] : SceneButtons::All()) {
        out << scene << "\n";
        for (const DeclaredButton& button : buttons)
            out << "  " << button.name << (button.control == DeclaredButton::Control::Slider ? "=VALUE" : "")
                << "  " << button.meaning << "\n";
    }
    return 0;
}

// Presses the button or slides the slider, or says why it cannot.
void press(engine::Engine& engine, Transcript& transcript, const std::string& scene, const PressAt& press) {
    // Delivers the press first and then records how it went. A name that is not found is no
    // failure of the run: the transcript gets `found` as false, without `landed`. The presence of
    // `sliderValue` decides between a slide and a press, in the event's name as well as its
    // fields.
    const PressResult result = DeliverPress(engine, press);
    auto line = transcript.Event(press.sliderValue ? "Slide" : "Press");
    line.Add(press.sliderValue ? "slider" : "button", press.button);
    if (press.sliderValue)
        line.Add("value", *press.sliderValue);
    line.Add("scene", scene).Add("found", result.found);
    if (result.found)
        line.Add("landed", result.landed);
}

// The texts a player sees on the frame: labels that are active and not faded out, in draw order.
std::string shownTexts(engine::Engine& engine) {
    // Builds a JSON array by hand, to be inserted unquoted with AddRaw. A length above 1 means
    // that something follows the opening bracket, so a comma is needed: "Play" and "Exit" give
    // ["Play", "Exit"], and no visible label gives [].
    std::string list = "[";
    for (engine::RichTextLabel* label : engine.FindObjectsOfType<engine::RichTextLabel>()) {
        const std::string text = label->VisibleText();
        if (text.empty() || label->DrawColor().a <= 0)
            continue;
        list += (list.size() > 1 ? ", " : "") + Transcript::Quote(text);
    }
    return list + "]";
}

// Draws the engine's frame into a window of that size and saves it. Returns an error text, or nothing.
std::optional<std::string> saveScreenshot(engine::Engine& engine, const GameOptions& options,
                                          Transcript& transcript) {
    std::string error;
    std::unique_ptr<desktop::DesktopWindow> window =
        desktop::DesktopWindow::Open({"Velorath", options.width, options.height}, error);
    if (!window)
        return error;
    desktop::SceneRenderer renderer(window->Renderer());
    // The run had no window until now, so the engine is told the real pixel size before the frame
    // is drawn. The texts are collected after the drawing, so they belong to the same picture.
    engine.Input().screenSize = window->PixelSize();
    renderer.Draw(engine);
    if (!window->SaveScreenshot(options.screenshot, error))
        return "cannot save '" + options.screenshot + "': " + error;
    transcript.Event("Screenshot").Add("file", options.screenshot).AddRaw("texts", shownTexts(engine));
    return std::nullopt;
}

}  // namespace

// Looks for the option anywhere in the arguments, not just at the front, and checks nothing else.
bool WantsGame(const std::vector<std::string>& args) {
    return std::find(args.begin(), args.end(), "--game") != args.end();
}

// Returns 0 for help, a listing or a completed run, 2 for bad options and 1 when the screenshot
// cannot be made. Stopping by time or by scene makes no difference to the code; the last event
// tells them apart.
int GameRunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << kUsage;
        return 0;
    }
    GameOptions options;
    if (auto problem = parseArgs(args, options)) {
        err << "velorath run: " << *problem << "\n" << kUsage;
        return 2;
    }
    if (options.listButtons)
        return listButtons(out);

    // Information lines stay off the console until the transcript takes the log, as in the window.
    engine::Log::SetEchoLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    // Restores the echo level, which is shared by the whole process, on every return below.
    // Declared before the game's objects, it is destroyed after them, so what they log while
    // closing still meets the chosen level.
    struct EchoLevel {
        ~EchoLevel() { engine::Log::SetEchoLevel(engine::LogLevel::Info); }
    } echoLevel;
    GameSetup setup(options.profile, options.server, options.contentUrl);
    NotificationSession notifications(!options.profile.empty());
    engine::Harness harness(options.dt);
    engine::Engine& engine = harness.engine();
    Transcript transcript(out, [&engine] { return engine.time(); });
    // Flushing each line costs time, so it is done on request or when someone watches a terminal.
    // Otherwise lines may wait until the guard below flushes them.
    transcript.SetFlushEachLine(options.lineBuffered || (&out == &std::cout && isatty(STDOUT_FILENO)));
    // Covers the early return after a failed screenshot as well as the normal end. It must be
    // declared after `transcript`, which it uses in its destructor, and before the observers, so
    // that whatever they write on destruction is flushed too.
    struct FlushAtEnd {
        Transcript& transcript;
        ~FlushAtEnd() { transcript.Flush(); }
    } flushAtEnd{transcript};

    TranscriptLog logLines(transcript, options.verbose);

    // Each chapter's story scene, as its scene load builds it: its rows, texts and chapter events go into
    // the transcript, and the taps count from the chapter's start.
    StoryTranscript storyEvents(transcript, StoryTranscript::Overlay::Elsewhere);
    // Shared by the scene callback and the main loop. The queued taps capture it by reference, so
    // a tap acts on the handle as it is when the frame starts, not when it was queued.
    engine::Handle<DialogueSystem> tapped;
    std::optional<double> playingSince;
    TapSchedule schedule(options.story);
    // Runs for each story scene built, so a second chapter replaces the first one's state.
    // Clearing `playingSince` holds the taps back until ChapterBegan fires; the handler then notes
    // the time, frame 600 at 1/60 s being 10 s, and starts a fresh schedule, so every chapter gets
    // its taps from zero.
    setup.Prepare(engine, [&](StoryScene& scene) {
        storyEvents.Attach(scene);
        tapped = engine::Handle<DialogueSystem>(scene.dialogueSystem);
        playingSince.reset();
        scene.story->ChapterBegan.Add([&](const ChapterStatus&, GameStatus::ChapterType, int, bool) {
            playingSince = static_cast<double>(harness.Frame()) * options.dt;
            schedule = TapSchedule(options.story);
        });
    });
    RunWallClock wallClock(engine, options.wallClock);
    TranscribeNotifications(StartNotificationDelivery(engine), transcript);
    GameTranscript events(transcript, engine);
    AnalyticsTranscript analytics(transcript);
    ScriptedAnswers answers(engine, options.answers);
    // The observer is called once before the first step, so that the loop's first comparison with
    // SceneName() already follows a look at the engine.
    engine.LoadScene(GameScenes::Login);
    events.AfterFrame();

    // Times built from doubles can fall just short of the intended value: adding 0.1 ten times
    // gives 0.9999999999999999. Without the margin, a limit or press at 1 s could slip by one
    // frame.
    constexpr double kEpsilon = 1e-9;
    std::size_t nextPress = 0;
    const char* reason = "time";
    while (true) {
        // Tested before the time limit, so a run that meets both conditions at once reports
        // "scene".
        if (!options.stopOnScene.empty() && events.SceneName() == options.stopOnScene) {
            reason = "scene";
            break;
        }
        if (engine.time() + kEpsilon >= options.maxSeconds)
            break;
        // A press at T lands in the frame that ends at T or just after it.
        const double frameEnd = static_cast<double>(harness.Frame() + 1) * options.dt;
        // With a frame time of 0.25 s and frame 3 completed, `frameEnd` is 1.0: a press at 0.9 is
        // delivered now and one at 1.1 waits for the next frame. The loop stops at the first press
        // not yet due, so the presses must be in time order. `nextPress` only moves forward, which
        // delivers each press once.
        for (;
             nextPress < options.presses.size() && options.presses[nextPress].seconds <= frameEnd + kEpsilon;
             ++nextPress)
            press(engine, transcript, events.SceneName(), options.presses[nextPress]);
        // Both conditions are needed: the scene can be active before its chapter begins, and
        // `playingSince` keeps its value after the scene is left. For a chapter begun at 10 s, a
        // frame ending at 12 s asks for the taps due by 2 s. Several due at once are queued one by
        // one and run when the step begins.
        if (playingSince && events.SceneName() == GameScenes::Story) {
            const int taps = schedule.TakeDue(frameEnd - *playingSince);
            for (int i = 0; i < taps; ++i)
                engine.QueueFrameStartAction([&tapped] { TapStory(tapped); });
        }
        // Frames wait briefly for the server between them, so that game time does not race ahead of a
        // reply on a loaded machine.
        if (engine::HttpClient::Current().Running() > 0)
            engine::HttpClient::Current().WaitForActivity(20);
        // The observers follow the step so that they see the finished frame, and `events` must be
        // up to date before the next turn compares the scene's name.
        harness.Step();
        events.AfterFrame();
        storyEvents.AfterFrame();
        answers.AfterFrame();
    }
    // Taken before the quit signal, so the picture shows the frame the run stopped on. A failure
    // returns at once, without the quit events or the wait for saves.
    if (!options.screenshot.empty())
        if (auto problem = saveScreenshot(engine, options, transcript)) {
            err << "velorath run: " << *problem << "\n";
            return 1;
        }
    // The run ends as closing the game does: a chapter saves on its way out, and the saves still under
    // way get a few seconds to reach the server before the run stops. Nobody answers popups any more.
    transcript.Event("App").Add("state", "quit");
    engine.SendApplicationQuit();
    const double quitAt = engine.time();
    // The engine must keep stepping here, because game time only advances with frames and the
    // limit is measured in it. If no save is under way, the loop does not run at all; if one takes
    // too long, the run ends without it.
    while (PlayerAccount::AnySaveUnderWay() && engine.time() - quitAt + kEpsilon < kQuitGraceSeconds) {
        if (engine::HttpClient::Current().Running() > 0)
            engine::HttpClient::Current().WaitForActivity(20);
        harness.Step();
        events.AfterFrame();
        storyEvents.AfterFrame();
    }
    // `reason` says why the main loop ended, "time" or "scene", whatever happened to the saves
    // afterwards.
    transcript.Event("Stopped").Add("reason", reason);
    return 0;
}
