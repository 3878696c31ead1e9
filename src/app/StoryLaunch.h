#pragma once
// What `velorath run` and `velorath preview` share: the options that choose how a script is played
// (the script, --auto, --skip-to, --user, --key, --tap-every, --taps), loading the script from its
// folder, where its assets are looked for, signing in the player they name, starting playback in the story
// scene, and the schedule of scripted taps. Each command keeps its own options and its own frame loop.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class DialogueScript;
class DialogueSystem;
class ScriptLibrary;

struct StoryOptions {
    std::string script;
    bool autoMode = false;
    std::optional<int> skipTo;
    std::string user;
    std::vector<std::pair<std::string, std::string>> keys;
    double tapEvery = 0;
    std::vector<double> taps;  // sorted once parsing is finished
};

// Number parsing for the commands' own options too: the whole text must be the number.
bool ParseSeconds(const std::string& text, double& out);
bool ParseInteger(const std::string& text, int& out);

// Reads the argument at args[i] when it is a shared option or the script, moving i past any value it
// takes. Returns false when the argument belongs to the command; `error` is set for a bad value.
bool ParseStoryOption(const std::vector<std::string>& args, std::size_t& i, StoryOptions& options,
                      std::optional<std::string>& error);
// Checks what only the whole command line can tell. Returns an error text, or nothing.
std::optional<std::string> FinishStoryOptions(StoryOptions& options);

// The bounds both commands hold their options to, so that no value can hang a run, loop for ever or
// overflow a count: a frame time from 1 ms to 1 s, at most one --tap-every tap a frame, and game
// times of at most a day. Each returns an error text naming the option, or nothing.
constexpr double kMinFrameSeconds = 0.001;
constexpr double kMaxFrameSeconds = 1;
constexpr double kMaxGameSeconds = 24 * 60 * 60;
std::optional<std::string> CheckFrameSeconds(const char* option, double seconds);
std::optional<std::string> CheckGameSeconds(const char* option, double seconds);
std::optional<std::string> CheckTapEvery(const StoryOptions& options, double frameSeconds);

class StoryLaunch {
public:
    StoryLaunch();
    ~StoryLaunch();

    // Loads the script and the scripts it names from the script's folder, and makes that folder, then
    // the shared content folder, where the run's pictures and sounds are looked for. Call it after the
    // engine is made, as a new engine forgets the folders. On failure returns false; the loader has
    // logged why.
    bool LoadScript(const StoryOptions& options);
    DialogueScript* Script() const { return script; }
    // The folder the script came from, where its assets sit too.
    const std::string& Folder() const { return folder; }

    // Signs in the player the options name and gives them their story keys, before the scene is built.
    static void ApplyPlayer(const StoryOptions& options);
    // After LoadScript: an error text when --skip-to names a row the script does not have.
    std::optional<std::string> CheckSkipTarget(const StoryOptions& options) const;
    // Gives the loaded script to the system and starts it as the options say: a skip to a row, then
    // auto mode when asked; or auto mode from the first row; or the first row.
    void BeginPlayback(DialogueSystem& system, const StoryOptions& options) const;

private:
    std::unique_ptr<ScriptLibrary> library;
    DialogueScript* script = nullptr;
    std::string folder;
};

// The taps of --taps and --tap-every, handed out by the frame in which they fall.
class TapSchedule {
public:
    explicit TapSchedule(const StoryOptions& options) : taps(options.taps), tapEvery(options.tapEvery) {}

    // How many taps fall at or before `time` (unscaled seconds) that were not handed out yet.
    int TakeDue(double time);

private:
    std::vector<double> taps;
    double tapEvery;
    std::size_t nextTap = 0;
    std::int64_t everyCount = 0;  // taps from tapEvery handed out so far
};
