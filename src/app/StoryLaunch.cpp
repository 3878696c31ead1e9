/*
 * Turns command-line arguments into a checked StoryOptions, then brings a script or packed chapter
 * to the point where it plays. Arguments go one at a time through ParseStoryOption;
 * FinishStoryOptions then derives signsIn and playsChapter, on which the later steps branch, so it
 * must run before them. FetchChapter leaves the archives that LoadScript reads, and LoadScript
 * sets the script and folder that CheckSkipTarget, PrepareGame and BeginPlayback use. A chapter
 * run leaves the script null and is launched by the session from StartSession. During play,
 * TapSchedule counts the taps a frame owes and TapStory delivers one.
 */
#include "app/StoryLaunch.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/ServerSession.h"
#include "engine/AssetFolders.h"
#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/content/AssetBundleManifest.h"
#include "engine/net/HttpClient.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"
#include "game/affinity/Affinity.h"
#include "game/content/AssetBundleManager.h"
#include "game/content/Operation_LoadAssetBundle.h"
#include "game/story/ChapterCompletePanel.h"
#include "game/story/DialogueSystem.h"
#include "game/story/ScriptLoader.h"
#include "game/story/Story.h"
#include "scenes/GameScenes.h"
#include "scenes/PersistentOverlay.h"

// from_chars stops at the first character it cannot use, so the end pointer is compared too:
// "1.5s" fails although 1.5 was read. It also accepts "inf" and "nan", which isfinite turns away.
// Negative numbers pass, so callers check the sign. After a failure `out` may already hold the
// part that was read.
bool ParseSeconds(const std::string& text, double& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

// Decimal only, with an optional minus sign; a plus sign, spaces or an empty text fail, and so
// does a number too large for int. As in ParseSeconds, `out` may be written even when the result
// is false.
bool ParseInteger(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto result = std::from_chars(text.data(), end, out);
    return result.ec == std::errc() && result.ptr == end;
}

// "1280x720" splits at index 4 into 1280 and 720. "1280x720x2" fails because the second part,
// "720x2", is not a whole number. The caller's width and height are written only after both sides
// pass, so a default in them survives a bad value.
bool ParseWindowSize(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !ParseInteger(text.substr(0, x), w) ||
        !ParseInteger(text.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192)
        return false;
    width = w;
    height = h;
    return true;
}

bool ParseStoryOption(const std::vector<std::string>& args, std::size_t& i, StoryOptions& o,
                      std::optional<std::string>& error) {
    // A reference to the element, not to the index, so it still names the option after value() has
    // moved i on.
    const std::string& a = args[i];
    std::string v;
    // Takes the next argument as the option's value, whatever it looks like: "--user --auto" makes
    // "--auto" the user. At the end of the list it leaves i and v alone, so v is still empty then.
    auto value = [&]() -> bool {
        if (i + 1 >= args.size())
            return false;
        v = args[++i];
        return true;
    };
    // True means the argument was consumed here, even when `error` was set; callers have to look
    // at both.
    if (ParseAnswerOption(args, i, o.answers, error))
        return true;
    if (a == "--auto") {
        o.autoMode = true;
    } else if (a == "--tap-every") {
        // The order of the tests matters: d is read only once parsing has succeeded. Zero gets its
        // own message because a stored tapEvery of 0 means that no repeated taps are wanted.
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
        // The test is <= so that a trailing comma is noticed: for "1," start becomes 2, the size
        // of the text, and the empty part fails to parse. "1,2.5" gives 1, then 2.5, where no
        // further comma ends the loop. Times are appended, so a repeated --taps adds to the
        // earlier ones.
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
    } else if (a == "--affinity") {
        if (!value() || v.empty())
            error = "--affinity needs a folder";
        else
            o.affinity = v;
    } else if (a == "--user") {
        if (!value() || v.empty())
            error = "--user needs a user ID";
        else
            o.user = v;
    } else if (a == "--bundle" || a == "--bundles" || a == "--content-url" || a == "--content-version") {
        // Four options with the same rule share one branch; the two chains of conditions pick the
        // message and the field by name. An option added to this branch needs an entry in both, or
        // it falls through to the content version.
        if (!value() || v.empty()) {
            error = a + (a == "--bundle"        ? " needs an archive name"
                         : a == "--bundles"     ? " needs a folder"
                         : a == "--content-url" ? " needs a URL"
                                                : " needs a version");
            return true;
        }
        (a == "--bundle"        ? o.bundle
         : a == "--bundles"     ? o.bundles
         : a == "--content-url" ? o.contentUrl
                                : o.contentVersion) = v;
    } else if (a == "--server") {
        if (!value() || v.empty())
            error = "--server needs the game server's URL";
        else
            o.server = v;
    } else if (a == "--chapter") {
        // A missing value is folded into the "no comma" case, so one message covers both. "2,5"
        // becomes book 2, chapter 5; the option is set only when both numbers parse.
        const std::size_t comma = value() ? v.find(',') : std::string::npos;
        std::pair<int, int> chapter;
        if (comma == std::string::npos || !ParseInteger(v.substr(0, comma), chapter.first) ||
            !ParseInteger(v.substr(comma + 1), chapter.second))
            error = "--chapter needs BOOK,CHAPTER";
        else
            o.chapter = chapter;
    } else if (a == "--type") {
        using Type = GameStatus::ChapterType;
        // The result can be ignored: without a value v stays empty, which matches none of the
        // three names and ends in the error below.
        value();
        if (v == "story" || v == "cg" || v == "prologue")
            o.type = v == "story" ? Type::Story : v == "cg" ? Type::CG : Type::Prologue;
        else
            error = "--type needs story, cg or prologue";
    } else if (a == "--verbose") {
        o.verbose = true;
    } else if (a == "--assets") {
        // With an error code, is_directory reports a missing path as false instead of throwing.
        std::error_code missing;
        if (!value() || v.empty())
            error = "--assets needs a folder";
        else if (!std::filesystem::is_directory(v, missing))
            error = "--assets " + v + " is not a folder";
        else
            o.assetFolders.push_back(v);
    } else if (a == "--key") {
        std::size_t eq = std::string::npos;
        if (value())
            eq = v.find('=');
        // The first '=' splits name from value, so "a=b=c" stores "b=c" under a, and "a=" stores
        // an empty value. An empty name is refused.
        if (eq == std::string::npos || eq == 0)
            error = "--key needs NAME=VALUE";
        else
            o.keys.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else if (!a.empty() && a[0] == '-') {
        // An unknown dash argument belongs to the calling command. This test must come after the
        // known options and before the script, or a command's own options would be taken for a
        // script path.
        return false;
    } else if (o.script.empty()) {
        o.script = a;
    } else {
        error = "only one script can be played";
    }
    return true;
}

bool WantsHelp(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return a == "--help" || a == "-h"; });
}

std::optional<std::string> FinishStoryOptions(StoryOptions& options) {
    // Derived once here; LoadScript reads it to decide whether story keys will have a player to
    // count for.
    options.signsIn = !options.server.empty();
    if (options.chapter && options.server.empty())
        return "--chapter needs --server";
    if (!options.server.empty() && !options.keys.empty() && !options.chapter)
        return "--key with --server needs --chapter, the chapter whose save carries the keys";
    // With --server and --chapter alone the chapter run plays. Adding a script or --bundle turns
    // this off: the chapter is still made current on the server, but the named script is what
    // plays. It has to be set before the checks below that read it.
    options.playsChapter = options.chapter && options.script.empty() && options.bundle.empty();
    if (options.type && !options.playsChapter)
        return "--type needs --server and --chapter without a script";
    if (options.playsChapter && options.skipTo)
        return "--skip-to needs a script; a chapter run resumes where the server says";
    const bool source = !options.bundles.empty() || !options.contentUrl.empty();
    if (!options.bundle.empty()) {
        if (!options.script.empty())
            return "play a script or --bundle, not both";
        if (!source)
            return "--bundle needs --bundles DIR or --content-url URL";
        if (!options.bundles.empty() && !options.contentUrl.empty())
            return "--bundles and --content-url cannot be used together";
    } else if (source || !options.contentVersion.empty()) {
        // Reached without --bundle only. The three options describe where an archive comes from,
        // so without an archive name they would silently do nothing, in a chapter run as well.
        return "--bundles, --content-url and --content-version need --bundle NAME";
    } else if (options.script.empty() && !options.playsChapter) {
        return "no script given";
    }
    // TapSchedule walks the list with one forward index, so a tap out of order would hold back the
    // earlier ones behind it.
    std::sort(options.taps.begin(), options.taps.end());
    return std::nullopt;
}

namespace {

// %g drops trailing zeros, so the limits read as "0.001", "1" and "86400" rather than with six
// decimals.
std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

// Both ends of the range are allowed. NaN would slip through both comparisons, so the value has to
// come from ParseSeconds, which refuses it.
std::optional<std::string> CheckFrameSeconds(const char* option, double seconds) {
    if (seconds < kMinFrameSeconds || seconds > kMaxFrameSeconds)
        return std::string(option) + " must be from " + secondsText(kMinFrameSeconds) + " to " +
               secondsText(kMaxFrameSeconds) + " second";
    return std::nullopt;
}

// Tests the upper bound alone; a negative value passes and is the caller's to refuse.
std::optional<std::string> CheckGameSeconds(const char* option, double seconds) {
    if (seconds > kMaxGameSeconds)
        return std::string(option) + " must be at most " + secondsText(kMaxGameSeconds) +
               " seconds (a day of game time)";
    return std::nullopt;
}

// A tapEvery of 0 means off and passes. With frames of 0.1 s, 0.1 is accepted and 0.05 is not, as
// it would put two taps in one frame.
std::optional<std::string> CheckTapEvery(const StoryOptions& options, double frameSeconds) {
    if (options.tapEvery > 0 && options.tapEvery < frameSeconds)
        return "--tap-every must be at least one frame (" + secondsText(frameSeconds) + " s)";
    return std::nullopt;
}

// Defined here, not in the header, because the header only forward-declares ScriptLibrary, and
// destroying a unique_ptr needs the complete type.
StoryLaunch::StoryLaunch() = default;
StoryLaunch::~StoryLaunch() = default;

namespace {

// The content version of a packed folder when none is asked for: the newest of its version folders,
// each of which holds a manifest named after itself. Parts compare as numbers where they are numbers.
std::string newestVersion(const std::filesystem::path& platformFolder) {
    // "1.10.0" becomes {1, 10, 0} and beats {1, 9, 0}, where comparing text would put "1.9.0"
    // first. Vectors compare part by part, and a shorter one that matches so far is the smaller:
    // "1.0" comes before "1.0.0".
    auto parts = [](const std::string& version) {
        std::vector<long long> numbers;
        std::size_t start = 0;
        while (start <= version.size()) {
            const std::size_t dot = version.find('.', start);
            // Stays 0 when the part does not start with a number; "2b" counts as 2.
            long long n = 0;
            const std::string part = version.substr(start, dot == std::string::npos ? dot : dot - start);
            std::from_chars(part.data(), part.data() + part.size(), n);
            numbers.push_back(n);
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
        return numbers;
    };
    std::string newest;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(platformFolder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        // A folder without a manifest of its own name is passed over. The increment sets the error
        // code anew, so a failed look here does not end the walk. A platform folder that cannot be
        // opened gives an empty result.
        if (!std::filesystem::is_regular_file(it->path() / name, error))
            continue;
        // Names with equal numbers, such as "1.0" and "1.00", are settled by text, so the result
        // does not depend on the order in which the directory lists them.
        if (newest.empty() || parts(name) > parts(newest) || (parts(name) == parts(newest) && name > newest))
            newest = name;
    }
    return newest;
}

// The folders of shared art given with --assets, then the game's own.
std::vector<std::string> sharedArtFolders(const StoryOptions& options) {
    // The order is the search order, so a folder from the command line wins over the game's own.
    // An empty game folder is left out instead of being searched as a path.
    std::vector<std::string> folders = options.assetFolders;
    if (std::string game = engine::AssetFolders::GameContentFolder(); !game.empty())
        folders.push_back(std::move(game));
    return folders;
}

// The chapter's own script is named after the last part of its archive name.
std::string chapterScriptName(const std::string& bundle) {
    const std::size_t slash = bundle.rfind('/');
    return slash == std::string::npos ? bundle : bundle.substr(slash + 1);
}

}  // namespace

bool StoryLaunch::FetchChapter(const StoryOptions& options, std::ostream& err) {
    if (options.bundle.empty())
        return true;
    // The fetch is not part of the run: its informational lines stay out of the way, its warnings and
    // errors go to stderr.
    engine::Log::SetEchoToStderr(false);
    // The sink holds a reference to `err`, so it has to be removed before this method returns.
    const int sink = engine::Log::AddSink([&err](engine::LogLevel level, std::string_view text) {
        if (level != engine::LogLevel::Info)
            err << text << "\n";
    });
    // Undoes both log changes on each way out, the early returns included. It is declared before
    // the harness and so destroyed after it, which keeps the sink in place while the harness shuts
    // down.
    struct Restore {
        int sink;
        ~Restore() {
            engine::Log::RemoveSink(sink);
            engine::Log::SetEchoToStderr(true);
        }
    } restore{sink};

    engine::Harness harness;
    engine::Settings& settings = engine::Settings::Current();
    AssetBundleManager* manager = AssetBundleManager::Instance();
    std::string version = options.contentVersion;
    if (!options.bundles.empty()) {
        const std::filesystem::path platformFolder =
            std::filesystem::path(options.bundles) / AssetBundleManager::GetPlatformName();
        if (version.empty())
            version = newestVersion(platformFolder);
        if (version.empty()) {
            err << "velorath: no packed content in " << platformFolder.string() << "\n";
            return false;
        }
        const std::filesystem::path packed = platformFolder / version;
        std::string why;
        // The manifest is itself an archive, named after the version inside the version's folder:
        // for 1.2.0 it is 1.2.0/1.2.0. `why` is filled by whichever of the two steps fails,
        // opening or reading.
        auto archive = engine::ContentArchive::FromFile((packed / version).string(), version, why);
        std::optional<engine::AssetBundleManifest> manifest =
            archive ? engine::AssetBundleManifest::FromArchive(*archive, why) : std::nullopt;
        if (!manifest) {
            err << "velorath: the manifest " << (packed / version).string() << " does not read: " << why
                << "\n";
            return false;
        }
        // No content server: every archive comes by the packaged-copy path, from the packed folder.
        settings.Set("ASSETBUNDLE_SERVER_URL", "");
        AssetBundleManager::SetLocalBundleFolder(packed.string());
        manager->UseManifest(std::make_shared<engine::AssetBundleManifest>(std::move(*manifest)));
    } else {
        std::string url = options.contentUrl;
        if (!url.ends_with('/'))
            url += '/';
        settings.Set("ASSETBUNDLE_SERVER_URL", url);
        if (version.empty())
            version = "1.0.0";
    }
    // Both branches arrive here with a version that is not empty, and the config holds it before
    // the load operation is made.
    GameConfig::Instance()->ApplyJson(nlohmann::json{{"patch_version", version}});

    Operation_LoadAssetBundle operation(options.bundle);
    // Nothing else drives frames here, so the loop waits for network activity and then steps the
    // harness itself until the operation is finished.
    while (operation.KeepWaiting()) {
        engine::HttpClient::Current().WaitForActivity(10);
        harness.Step();
    }
    if (!operation.apiSuccess) {
        err << "velorath: the chapter '" << options.bundle << "' did not load from "
            << (options.bundles.empty() ? options.contentUrl : options.bundles) << "\n";
        return false;
    }
    // Copies shared pointers, so the archives outlive the operation and the harness, both of which
    // end with this method.
    archives = *operation.loadedBundle;
    return true;
}

namespace {

// The affinity tables of book 1 from a folder, as the menu takes them from the "affinity" archive.
bool loadAffinity(const std::string& folder) {
    Affinity* affinity = Affinity::Instance();
    if (!affinity)
        return false;
    // Each table is asked for by name, without its extension, and read as raw bytes. A file that
    // does not open is reported as no value, and the loader's result decides whether that counts
    // as a failure.
    return affinity->LoadBookDictionaries([&folder](const std::string& name) -> std::optional<std::string> {
        std::ifstream in(std::filesystem::path(folder) / (name + ".json"), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    });
}

}  // namespace

bool StoryLaunch::LoadScript(const StoryOptions& options) {
    // Comes first because it applies to all three ways of playing below.
    if (!options.affinity.empty() && !loadAffinity(options.affinity))
        return false;
    // Story keys are read for a logged-in player only (a line end's conditional jump, for one).
    if (!options.keys.empty() && options.user.empty() && !options.signsIn)
        engine::Log::Warning(
            "--key is given without --user: story keys count only for a logged-in player, so "
            "these do nothing");
    // The script stays null on this path although the result is true, so success here does not
    // mean that Script() can be used.
    if (options.playsChapter) {
        // The chapter run loads its archives itself.
        folder.clear();
        UseSharedArt(options);
        return true;
    }
    if (!options.bundle.empty()) {
        folder.clear();
        // The chapter's archives first; shared art given with --assets and the game's own art only for
        // what they do not hold.
        UseSharedArt(options);
        engine::AssetFolders::SetArchives(archives);
        // The library is kept as a member beside the plain pointer it hands back. The archive
        // reader takes what FetchChapter left in `archives`, so that call must have succeeded
        // first.
        library = std::make_unique<ScriptLibrary>(ArchiveScriptReader(archives));
        script = library->Load(chapterScriptName(options.bundle));
        return script != nullptr;
    }
    std::filesystem::path path(options.script);
    // "story/ch1.json" gives the folder "story"; a bare "ch1.json" gives ".", so that the folder
    // is not left empty.
    folder = path.has_parent_path() ? path.parent_path().string() : ".";
    // The chapter's own folder first, so that its pictures win over shared ones of the same name; then
    // the folders of shared art it is given, then the game's own. Never the current directory, which has
    // nothing to do with the chapter.
    std::vector<std::string> roots{folder};
    for (std::string& shared : sharedArtFolders(options))
        roots.push_back(std::move(shared));
    engine::AssetFolders::SetRoots(std::move(roots));
    library = std::make_unique<ScriptLibrary>(ScriptLibrary::FromFolder(folder));
    script = library->Load(path.filename().string());
    return script != nullptr;
}

// The user is applied before the keys because keys count only for a logged-in player. Without a
// user they are still merged, which is the case LoadScript warns about.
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

// GetIndexByID gives a negative index for an ID it does not find. Without a script or a skip there
// is nothing to check and no error.
std::optional<std::string> StoryLaunch::CheckSkipTarget(const StoryOptions& options) const {
    if (options.skipTo && script && script->GetIndexByID(*options.skipTo) < 0)
        return "no row " + std::to_string(*options.skipTo) + " in " + options.script;
    return std::nullopt;
}

// Hands on the folder LoadScript chose, so it must run after it; the folder is empty for a packed
// chapter or a chapter run.
void StoryLaunch::PrepareGame(engine::Engine& engine, std::function<void(StoryScene&)> storyBuilt) const {
    GameScenes::Register(engine.Scenes(), folder, std::move(storyBuilt));
    PersistentOverlay::Build(engine);
}

// Clears the first roots so that no folder is searched ahead of the archives, and registers the
// shared ones as later roots.
void StoryLaunch::UseSharedArt(const StoryOptions& options) {
    engine::AssetFolders::SetRoots({});
    engine::AssetFolders::SetLaterRoots(sharedArtFolders(options));
}

void StoryLaunch::UseServer(const StoryOptions& options) {
    engine::Settings& settings = engine::Settings::Current();
    settings.Set("GAME_SERVER_URL", options.server);
    // A chapter run takes its archives from the game server's content folder.
    if (options.playsChapter) {
        // The slash is added only when missing, so the base URL works with or without one at its
        // end.
        std::string content = options.server;
        if (!content.ends_with('/'))
            content += '/';
        settings.Set("ASSETBUNDLE_SERVER_URL", content + "vantrel2bundle/");
    }
}

// The session is a component on an object of its own in the engine. The returned pointer is not an
// owning one.
ServerSession* StoryLaunch::StartSession(engine::Engine& engine, const StoryOptions& options,
                                         const std::function<void(ServerSession&)>& beforeBegin) {
    auto* session = engine.CreateObject("ServerSession")->AddComponent<ServerSession>();
    // Runs before Begin, so a listener added here cannot miss an event of the login.
    if (beforeBegin)
        beforeBegin(*session);
    ServerSessionOptions sessionOptions{options.user, options.chapter, {}};
    for (const auto& [name, value] : options.keys)
        sessionOptions.keys.emplace_back(name, value);
    sessionOptions.launch = options.playsChapter;
    sessionOptions.type = options.type.value_or(GameStatus::ChapterType::Story);
    session->Begin(std::move(sessionOptions));
    return session;
}

// Asks from the top layer down and stops at the first that takes the tap, so one tap has at most
// one effect.
void TapStory(const engine::Handle<DialogueSystem>& system) {
    if (PersistentOverlay::CatchesTaps())
        return;
    // The panel covers the story: a tap there is a press on Continue, or nothing while it fades in.
    Story* story = Story::Instance();
    if (ChapterCompletePanel* panel =
            story && story->CurrentBookStatus() ? ChapterCompletePanel::Showing() : nullptr) {
        panel->PressContinue();
        return;
    }
    if (DialogueSystem* s = system.Get())
        s->ScreenClick();
}

// Needs a script from LoadScript. With both options the skip comes first, then auto mode. With
// auto mode alone PlayRow is not called, as ToggleAuto starts the first row itself.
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

// Expects times that do not go backwards: what is counted is marked as handed out and not returned
// again. Several taps falling in one long frame are returned together.
int TapSchedule::TakeDue(double time) {
    // Taps are placed on a frame end computed as frame × dt, so a tap at exactly that time belongs to it.
    constexpr double kEpsilon = 1e-9;
    int due = 0;
    while (nextTap < taps.size() && taps[nextTap] <= time + kEpsilon) {
        ++due;
        ++nextTap;
    }
    if (tapEvery > 0) {
        // Each time is a multiple of the interval, not a running sum, so rounding errors do not
        // build up. The first tap falls at tapEvery, not at 0: with 0.5 and a time of 1.2, the
        // taps at 0.5 and 1.0 are due, and the next call waits for 1.5.
        while (static_cast<double>(everyCount + 1) * tapEvery <= time + kEpsilon) {
            ++due;
            ++everyCount;
        }
    }
    return due;
}
