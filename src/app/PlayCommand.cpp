/*
 * Plays the whole game in a window, or runs it at a fixed pace to save one picture. The arguments
 * become a PlayOptions, then the setup, engine, window and renderer are made, and the "Login"
 * scene is loaded. From there a screenshot run steps the engine itself, feeding in presses and
 * server replies before each frame, while a normal run hands control to the desktop frame loop
 * with the key handlers. The exit status is 2 for bad arguments and 1 when the window or the
 * picture fails.
 */
#include "app/PlayCommand.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "app/GameSetup.h"
#include "app/NotificationDisplay.h"
#include "app/OptionReader.h"
#include "app/ScriptedAnswers.h"
#include "app/StoryLaunch.h"
#include "app/WindowKeys.h"
#include "app/desktop/DesktopWindow.h"
#include "app/desktop/FrameLoop.h"
#include "app/desktop/MixerAudioBackend.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/Engine.h"
#include "engine/InputDispatcher.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/audio/AudioBackend.h"
#include "engine/net/HttpClient.h"
#include "engine/services/SocialLogin.h"
#include "engine/ui/Button.h"
#include "game/account/PlayerAccount.h"
#include "game/popup/ModalPopup.h"
#include "game/story/DialogueSystem.h"
#include "game/text/ChoiceDialogueBox.h"
#include "scenes/GameScenes.h"
#include "scenes/MainMenuScene.h"
#include "scenes/SceneButtons.h"

namespace {

struct PlayOptions : GameLaunchOptions {
    std::optional<double> at;
    bool showFps = false;
    bool verbose = false;
};

const std::string kUsage =
    std::string(
        "usage: velorath play --server URL [--content-url URL] [--profile NAME] [--size WxH] [--show-fps]\n"
        "                     [--screenshot FILE.png [--at SECONDS] [--press NAME@SECONDS]...\n"
        "                     [--slide NAME=VALUE@SECONDS]...] [--verbose] ") +
    kAnswerUsage +
    "\n"
    "\n"
    "Plays the whole game in a window from the \"Login\" scene against a game server. A click or touch\n"
    "presses what it lands on; Space or Enter taps the story, A switches auto mode, 1 and 2 pick the\n"
    "options of a choice; Enter and Escape answer a popup, Escape goes back in the menu and quits\n"
    "elsewhere. With --screenshot it plays with a fixed frame time of 1/60 s, pressing the named buttons\n"
    "and sliders (see velorath run --game --list-buttons) at their times, and saves the frame at --at\n"
    "(0 by default).\n";

constexpr double kScreenshotFrameSeconds = 1.0 / 60.0;
// In milliseconds: 10000 is 10 s, the figure the warning prints after dividing by 1000.
constexpr int kScreenshotReplyWaitMs = 10000;
// Downloads show as over a fast home line, about 2 MB a second, so that the loading bar moves.
constexpr std::size_t kScreenshotBytesPerFrame = 32 * 1024;
constexpr int kDefaultFrameRate = 60;
constexpr const char* kConsentTitle = "Social Login";
constexpr const char* kConsentText = "Velorath would like to use your public profile to link your progress.";

bool readPlayOption(const std::vector<std::string>& args, std::size_t& i, PlayOptions& o,
                    std::optional<std::string>& error) {
    const std::string& a = args[i];
    if (a == "--show-fps") {
        o.showFps = true;
    } else if (a == "--verbose") {
        o.verbose = true;
    } else if (a == "--at") {
        // emplace() sets the option to 0 first and gives the reader a place to write; a bad value
        // still ends the parse through `error`.
        if (!ReadSecondsValue(args, i, o.at.emplace()))
            error = "--at needs a number of seconds";
    } else {
        return false;
    }
    return true;
}

std::optional<std::string> parseArgs(const std::vector<std::string>& args, PlayOptions& o) {
    // The shared options are tried first, and readPlayOption sees only what they leave.
    if (auto problem = ReadOptions(
            args,
            {[&](const auto& all, auto& at, auto& error) { return ParseGameLaunchOption(all, at, o, error); },
             [&](const auto& all, auto& at, auto& error) { return readPlayOption(all, at, o, error); }}))
        return problem;
    if (o.server.empty())
        return "play needs --server URL";
    // Timed input needs the fixed frame times of a screenshot run, so it is refused for a live
    // window.
    if ((o.at || !o.presses.empty()) && o.screenshot.empty())
        return "--at, --press and --slide need --screenshot";
    if (o.at)
        if (auto problem = CheckGameSeconds("--at", *o.at))
            return problem;
    return FinishGameLaunchOptions(o);
}

DialogueSystem* story(engine::Engine& engine) {
    return engine.FindObjectOfType<DialogueSystem>();
}

// The keys of the window, for whichever scene is up.
desktop::KeyHandlers keyHandlers(engine::Engine& engine) {
    desktop::KeyHandlers keys;
    keys.tap = [&engine] {
        // The tap runs later, at the start of a frame, so it carries a Handle rather than a raw
        // pointer to the dialogue system.
        engine::Handle<DialogueSystem> system(story(engine));
        if (system)
            engine.QueueFrameStartAction([system] { TapStory(system); });
    };
    keys.toggleAuto = [&engine] {
        if (DialogueSystem* system = story(engine))
            system->ToggleAuto();
    };
    keys.confirm = [&engine] { return WindowKeys::PressPopup(engine, WindowKeys::PopupKey::Confirm); };
    // Escape answers a popup, else goes back in the menu where a back button shows.
    keys.cancel = [&engine] {
        if (WindowKeys::PressPopup(engine, WindowKeys::PopupKey::Cancel))
            return true;
        engine::Button* back = SceneButtons::Find(engine, MainMenuScene::BackButtonName);
        if (!back)
            return false;
        // The key counts as used once a back button is found, whatever the press itself reports.
        SceneButtons::Press(engine, *back);
        return true;
    };
    keys.choose = [&engine](int option) {
        return WindowKeys::PressChoice(engine, engine.FindObjectOfType<ChoiceDialogueBox>(), option);
    };
    return keys;
}

// The social login's consent, asked in a dialog as the real service's own would be.
void askConsentInDialog() {
    engine::LocalSocialLogin::Shared().SetConsentHandler(
        [](const std::vector<std::string>&, std::function<void(bool)> answer) {
            // Both buttons need the same answer function, so the two callbacks share one copy of
            // it through this pointer.
            auto given = std::make_shared<std::function<void(bool)>>(std::move(answer));
            ModalPopup::ShowDefault({kConsentTitle, kConsentText, "Allow", "Deny",
                                     [given] { (*given)(true); }, [given] { (*given)(false); }});
        });
}

}  // namespace

int PlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        out << kUsage;
        return 0;
    }
    PlayOptions options;
    if (auto problem = parseArgs(args, options)) {
        err << "velorath play: " << *problem << "\n" << kUsage;
        return 2;
    }
    // The level belongs to the whole process, so the guard below puts it back to Info on every way
    // out of this function.
    engine::Log::SetEchoLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    struct EchoLevel {
        ~EchoLevel() { engine::Log::SetEchoLevel(engine::LogLevel::Info); }
    } echoLevel;
    const bool screenshotMode = !options.screenshot.empty();

    // Declared so that each outlives its users: the engine goes first, while the audio backend, the
    // store and the window still exist.
    std::unique_ptr<desktop::DesktopWindow> window;
    std::unique_ptr<desktop::SceneRenderer> renderer;
    std::unique_ptr<desktop::MixerAudioBackend> audio;
    // Declared after `audio` and before the engine, so on the way out the engine goes first, then
    // the backend is detached, and only then is it destroyed.
    struct RestoreAudio {
        ~RestoreAudio() { engine::Audio::SetBackend(nullptr); }
    } restoreAudio;
    GameSetup setup(options.profile, options.server, options.contentUrl);
    // A screenshot run with a profile uses that profile's store but keeps its notifications out of
    // the user's file.
    NotificationSession notifications(!options.profile.empty() && !screenshotMode);
    engine::Engine engine;

    std::string error;
    // The window opens only now, but its pointer was declared above the engine, so it still
    // outlives it.
    window = desktop::DesktopWindow::Open({"Velorath", options.width, options.height}, error);
    if (!window) {
        err << "velorath play: " << error << "\n";
        return 1;
    }
    renderer = std::make_unique<desktop::SceneRenderer>(window->Renderer());
    // A screenshot run races through its frames; it stays silent.
    if (!screenshotMode) {
        // Sound is optional: when no backend opens, the game plays on without setting one.
        audio = desktop::MixerAudioBackend::Open();
        if (audio)
            engine::Audio::SetBackend(audio.get());
    }
    // Registers the scenes and builds the overlay, so it has to come before LoadScene.
    setup.Prepare(engine);
    // The dialog is for a person at the window; a scripted answer or a screenshot run goes without
    // it.
    if (!options.answers.socialAccept && !screenshotMode)
        askConsentInDialog();
    ScriptedAnswers answers(engine, options.answers);
    engine.LoadScene(GameScenes::Login);

    if (screenshotMode) {
        const double at = options.at.value_or(0);
        std::size_t nextPress = 0;
        std::int64_t frame = 0;
        bool waitForReplies = true;
        // Replies are to come in through the waits in the loop below, so polling by the frames is
        // turned off.
        engine::HttpClient::Current().SetFramePolling(false);
        engine::HttpClient::Current().SetBytesPerWait(kScreenshotBytesPerFrame);
        // The small margin absorbs rounding: for --at 0.05 the third frame ends at 3/60 s, and the
        // loop stops there instead of running a fourth. With --at 0 no frame is stepped.
        while (engine.time() + 1e-9 < at) {
            // When this returns false the run ends with status 1 and no picture is saved.
            if (!window->DiscardEvents())
                return 1;
            // Worked out from the frame number rather than by adding up steps, so rounding errors
            // do not build up over a long run.
            const double frameEnd = static_cast<double>(frame + 1) * kScreenshotFrameSeconds;
            // A press goes in before the frame whose end reaches its time: one at 0.02 s waits
            // through the first frame, which ends at 0.0167, and is delivered before the second,
            // which ends at 0.0333. Several due together go in list order, and one timed beyond
            // the last frame is not delivered.
            for (;
                 nextPress < options.presses.size() && options.presses[nextPress].seconds <= frameEnd + 1e-9;
                 ++nextPress)
                if (!DeliverPress(engine, options.presses[nextPress]).found)
                    engine::Log::Warning("No button or slider '" + options.presses[nextPress].button +
                                         "' to press");
            // Every reply is in before the next frame and shows at a fixed pace, so that the picture
            // does not depend on the machine's or the server's speed; a server that stops answering is
            // not waited for again.
            engine::HttpClient& http = engine::HttpClient::Current();
            // Once a wait has run out, later frames only pause briefly for activity and take what
            // is there, so a silent server costs the long wait once and not on every frame.
            if (!waitForReplies) {
                http.WaitForActivity(20);
                http.WaitForAll(0);
            } else if (!http.WaitForAll(kScreenshotReplyWaitMs)) {
                waitForReplies = false;
                engine::Log::Warning("The game server has not answered in " +
                                     std::to_string(kScreenshotReplyWaitMs / 1000) +
                                     " s; the picture no longer waits for it");
            }
            // Steps after the presses and replies, so this frame already works with both.
            engine.StepTo(frameEnd);
            // Scripted answers follow the step, so they can meet a popup that this frame opened.
            answers.AfterFrame();
            ++frame;
        }
        // This mode does not enter the frame loop, so the window's pixel size is handed to the
        // engine here, before the one draw.
        engine.Input().screenSize = window->PixelSize();
        renderer->Draw(engine);
        if (!window->SaveScreenshot(options.screenshot, error)) {
            err << "velorath play: cannot save '" << options.screenshot << "': " << error << "\n";
            return 1;
        }
        out << "velorath play: saved " << options.screenshot << "\n";
        return 0;
    }

    // Reached only in a live run, so a screenshot run raises no desktop notifications. Declared
    // after the engine, the notifier is destroyed before it.
    DesktopNotifier notifier(StartNotificationDelivery(engine));
    desktop::FrameLoopOptions loop;
    // A setting below 1 is not accepted as a frame rate; the default is 60.
    loop.targetFrameRate =
        engine::Settings::Current().GetIntAtLeast("TARGET_FRAME_RATE", 1, kDefaultFrameRate);
    loop.showFrameTime = options.showFps;
    // Holds `answers` by reference, which is sound because the loop ends before this function
    // returns.
    loop.afterFrame = [&answers] { answers.AfterFrame(); };
    // A chapter saves as the window closes; the save gets a moment to reach the server.
    loop.busyAfterQuit = &PlayerAccount::AnySaveUnderWay;
    const desktop::FrameStats stats =
        desktop::RunFrameLoop(*window, *renderer, engine, keyHandlers(engine), loop);
    if (options.showFps) {
        char line[160];
        // The size limit cuts the line short rather than letting it run past the buffer.
        std::snprintf(line, sizeof line, "%d frames, median frame %.2f ms, median work %.2f ms\n",
                      stats.frames, stats.medianIntervalMs, stats.medianWorkMs);
        out << "velorath play: " << line;
    }
    return 0;
}
