#pragma once
// What `velorath run` and `velorath preview` share: the options that choose how a script is played
// (the script or a packed chapter, --auto, --skip-to, --user, --key, --tap-every, --taps and the
// scripted answers), loading the script from its folder or the chapter through the content manager,
// where its assets are looked for, signing in the player they name, setting up the game's scenes and
// overlay, starting playback in the story scene, and the scripted taps. Each command keeps its own
// options and its own frame loop.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ScriptedAnswers.h"
#include "engine/Handle.h"
#include "game/account/GameStatus.h"

namespace engine {
class Engine;
}
class DialogueScript;
class DialogueSystem;
class ScriptLibrary;
struct StoryScene;
class ServerSession;
namespace engine {
class ContentArchive;
}

struct StoryOptions {
    std::string script;
    // A packed chapter instead of a script: the archive name, and where it comes from (a folder that
    // `velorath bundle` wrote, or a content server), with the content version to ask for.
    std::string bundle;
    std::string bundles;
    std::string contentUrl;
    std::string contentVersion;
    bool autoMode = false;
    std::optional<int> skipTo;
    std::string user;
    std::vector<std::pair<std::string, std::string>> keys;
    // A folder holding the affinity tables (AffinityDictionary_Book1.json, Unlockables_Book1.json).
    std::string affinity;
    double tapEvery = 0;
    std::vector<double> taps;  // sorted once parsing is finished
    AnswerOptions answers;
    // Folders of shared art searched after the script's own (--assets, repeatable).
    std::vector<std::string> assetFolders;
    // Information lines on the console too, not only warnings and errors (--verbose).
    bool verbose = false;
    // The game server's base URL (--server); empty plays offline. With it the run signs in, which makes
    // a player of its own.
    std::string server;
    // The chapter to make current (--chapter BOOK,CHAPTER); without a script it is played by the
    // game's own chapter run, from the server's content, as the kind of run --type names.
    std::optional<std::pair<int, int>> chapter;
    std::optional<GameStatus::ChapterType> type;
    bool signsIn = false;
    // Whether the chapter comes from the game's own chapter run, so that no script is needed.
    bool playsChapter = false;
};

// Whether the command line asks for a command's usage (--help or -h anywhere).
bool WantsHelp(const std::vector<std::string>& args);

// Number parsing for the commands' own options too: the whole text must be the number.
bool ParseSeconds(const std::string& text, double& out);
bool ParseInteger(const std::string& text, int& out);
// "WIDTHxHEIGHT" in pixels, each from 16 to 8192.
bool ParseWindowSize(const std::string& text, int& width, int& height);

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

    // For a packed chapter: loads its archive and those it depends on through the content manager,
    // from the packed folder by the packaged-copy path or from the content server through the cache,
    // in an engine of its own. Call it before the engine that plays is made. Nothing for a script.
    // On failure returns false after writing why to `err`.
    bool FetchChapter(const StoryOptions& options, std::ostream& err);
    // Loads the affinity tables --affinity names, then the script and the scripts it names from the
    // script's folder, and makes that folder, then the shared content folder, where the run's pictures
    // and sounds are looked for; for a packed chapter, the script named after the archive ("bk0_ch1.json" in
    // book/bk0_ch1) and its archives instead. Call it after the engine is made, as a new engine forgets the
    // folders. On failure returns false; the loader has logged why.
    bool LoadScript(const StoryOptions& options);
    DialogueScript* Script() const { return script; }
    // The folder the script came from, where its assets sit too; empty for a packed chapter.
    const std::string& Folder() const { return folder; }

    // Signs in the player the options name and gives them their story keys, before the scene is built.
    static void ApplyPlayer(const StoryOptions& options);
    // After LoadScript: an error text when --skip-to names a row the script does not have.
    std::optional<std::string> CheckSkipTarget(const StoryOptions& options) const;
    // Registers the game's scenes, with their assets in the script's folder, and builds the popups,
    // the notification bar and the loading overlay. `storyBuilt` hears of each story scene a scene
    // load builds.
    void PrepareGame(engine::Engine& engine, std::function<void(StoryScene&)> storyBuilt = {}) const;
    // For the chapter run: the folders of shared art (--assets, then the game's own) for what the
    // chapter's archives do not hold.
    static void UseSharedArt(const StoryOptions& options);
    // Points the game at the server of --server and, for a chapter run, at its content folder.
    static void UseServer(const StoryOptions& options);
    // Makes the session that logs in, makes the chapter current and, for a chapter run, launches it;
    // `beforeBegin` may subscribe to it before its first request goes out.
    static ServerSession* StartSession(engine::Engine& engine, const StoryOptions& options,
                                       const std::function<void(ServerSession&)>& beforeBegin = {});
    // Gives the loaded script to the system and starts it as the options say: a skip to a row, then
    // auto mode when asked; or auto mode from the first row; or the first row.
    void BeginPlayback(DialogueSystem& system, const StoryOptions& options) const;

private:
    std::unique_ptr<ScriptLibrary> library;
    DialogueScript* script = nullptr;
    std::string folder;
    std::vector<std::shared_ptr<engine::ContentArchive>> archives;
};

// A tap on the story, as a press on its tap area: swallowed while a popup or the loading overlay is up;
// while the chapter-complete panel of a chapter run shows, a press on its Continue once it takes presses.
void TapStory(const engine::Handle<DialogueSystem>& system);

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
