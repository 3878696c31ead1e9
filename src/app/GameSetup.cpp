/*
 * Turns launch options into checked values and puts in place what the game needs before its first
 * scene. ParseGameLaunchOption gathers presses in the order given; FinishGameLaunchOptions then
 * sorts them, so that a caller can walk the list with one index and hand each due entry to
 * DeliverPress. GameSetup points the process-wide PlayerPrefs and Settings at this run, while
 * Prepare needs a built engine and must come before the first scene load.
 */
#include "app/GameSetup.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/OptionReader.h"
#include "app/StoryLaunch.h"

#include "engine/AssetFolders.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "engine/net/UrlEncoding.h"
#include "engine/services/SocialLogin.h"
#include "scenes/GameScenes.h"
#include "scenes/PersistentOverlay.h"
#include "scenes/SceneButtons.h"

bool ParsePress(const std::string& text, PressAt& out) {
    // "a@b@2" gives the button "a@b" and the time 2; "@2" is refused because its name is empty.
    const std::size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0)
        return false;
    // The name is stored before the time is checked, so `out` counts only when the result is true.
    out.button = text.substr(0, at);
    return ParseSeconds(text.substr(at + 1), out.seconds) && out.seconds >= 0;
}

bool ParseSlide(const std::string& text, PressAt& out) {
    const std::size_t at = text.rfind('@');
    // In "Music=0.5@3" the "@" is at 9 and the "=" at 5, so ParsePress reads "Music@3" and the
    // value is the 3 characters from 6, "0.5".
    const std::size_t equals = at == std::string::npos ? std::string::npos : text.rfind('=', at);
    double value = 0;
    if (equals == std::string::npos || equals == 0 ||
        !ParsePress(text.substr(0, equals) + text.substr(at), out) ||
        !ParseSeconds(text.substr(equals + 1, at - equals - 1), value))
        return false;
    out.sliderValue = static_cast<float>(value);
    return true;
}

PressResult DeliverPress(engine::Engine& engine, const PressAt& press) {
    PressResult result;
    // This asks whether a value was given, not what it is, so a slide to 0 still looks for a
    // slider.
    if (press.sliderValue) {
        if (engine::Slider* slider = SceneButtons::FindSlider(engine, press.button)) {
            result.found = true;
            result.landed = SceneButtons::Slide(engine, *slider, *press.sliderValue);
        }
    } else if (engine::Selectable* button = SceneButtons::FindPressable(engine, press.button)) {
        result.found = true;
        result.landed = SceneButtons::Press(engine, *button);
    }
    return result;
}

bool ParseGameLaunchOption(const std::vector<std::string>& args, std::size_t& i, GameLaunchOptions& o,
                           std::optional<std::string>& error) {
    if (ParseAnswerOption(args, i, o.answers, error))
        return true;
    // Bound before `i` moves on, so the messages below name the option and not its value.
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size() && !args[i + 1].empty();
    // Returns true even when the value is missing: the option was recognised, and the failure
    // travels in `error`.
    auto text = [&](std::string& into, const char* what) {
        if (!ReadTextValue(args, i, into))
            error = a + " needs " + what;
        return true;
    };
    if (a == "--server")
        return text(o.server, "the game server's URL");
    if (a == "--content-url")
        return text(o.contentUrl, "the content server's URL");
    if (a == "--profile")
        return text(o.profile, "a profile name");
    if (a == "--screenshot")
        return text(o.screenshot, "a file name");
    if (a == "--size") {
        if (!hasValue || !ParseWindowSize(args[++i], o.width, o.height))
            error = "--size needs WIDTHxHEIGHT in pixels";
        return true;
    }
    if (a == "--press" || a == "--slide") {
        const bool slide = a == "--slide";
        PressAt press;
        if (!hasValue || !(slide ? ParseSlide(args[++i], press) : ParsePress(args[++i], press)))
            error = a + (slide ? " needs NAME=VALUE@SECONDS" : " needs NAME@SECONDS");
        else
            o.presses.push_back(std::move(press));
        return true;
    }
    return false;
}

std::optional<std::string> FinishGameLaunchOptions(GameLaunchOptions& o) {
    // The stable sort keeps presses given for the same time in command-line order.
    std::stable_sort(o.presses.begin(), o.presses.end(),
                     [](const PressAt& a, const PressAt& b) { return a.seconds < b.seconds; });
    if (o.presses.empty())
        return std::nullopt;
    // After the sort the last entry has the largest time: with presses at 2 and 5 s, it is 5 that
    // is checked.
    return CheckGameSeconds(o.presses.back().sliderValue ? "--slide" : "--press", o.presses.back().seconds);
}

GameSetup::GameSetup(const std::string& profile, const std::string& server, const std::string& contentUrl) {
    store = profile.empty() ? std::make_unique<engine::MemoryKeyValueStore>()
                            : engine::SqliteKeyValueStore::Open(engine::DefaultProfileStorePath(profile));
    engine::PlayerPrefs::SetStore(store.get());
    engine::Settings& settings = engine::Settings::Current();
    settings.Set("GAME_SERVER_URL", engine::WithTrailingSlash(server));
    settings.Set("ASSETBUNDLE_SERVER_URL", contentUrl.empty()
                                               ? engine::WithTrailingSlash(server) + "vantrel2bundle/"
                                               : engine::WithTrailingSlash(contentUrl));
}

GameSetup::~GameSetup() {
    // The body runs before the member `store` is destroyed, so PlayerPrefs drops its pointer while
    // the store still exists.
    engine::PlayerPrefs::SetStore(nullptr);
}

void GameSetup::Prepare(engine::Engine& engine, std::function<void(StoryScene&)> storyBuilt) const {
    engine::LocalSocialLogin::Shared().Reset();
    const std::string contentFolder = engine::AssetFolders::GameContentFolder();
    // Without a content folder there are no asset roots, and the scenes are registered with the
    // current directory instead.
    engine::AssetFolders::SetRoots(contentFolder.empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{contentFolder});
    GameScenes::Register(engine.Scenes(), contentFolder.empty() ? "." : contentFolder, std::move(storyBuilt));
    PersistentOverlay::Build(engine);
}
