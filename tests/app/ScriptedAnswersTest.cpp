// The runner's overlay events and its scripted answers, driven in process: popups, notices, the loading
// overlay and a scene load as the transcript shows them, and the answers that press popup buttons.

#include "app/ScriptedAnswers.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/StoryLaunch.h"
#include "app/StoryTranscript.h"
#include "app/Transcript.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "game/content/LoadingBar.h"
#include "game/content/SceneLoader.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NotificationBar.h"
#include "game/popup/PopupManager.h"
#include "game/popup/PromptPopup.h"
#include "game/rewards/AdFallback.h"
#include "game/rewards/Operation_ShowRewardBasedVideo.h"
#include "scenes/StoryScene.h"

namespace {

// Runs the game's engine in process, one frame at a time, with the story transcript and the
// scripted answers attached, and checks what they write and press. A test calls start once to load
// a script, build the story scene and create both observers, then raises popups, loading layers or
// videos, and calls step to let frames pass. Since step uses the observers, start has to come
// first. Results are read back from the transcript text in out, from vectors filled by button
// callbacks, and from the captured log.
class RunnerOverlayTest : public ::testing::Test {
protected:
    void start(AnswerOptions answers = {}) {
        StoryOptions options;
        options.script = std::string(VELORATH_TEST_DATA) + "/scripts/three_rows.json";
        ASSERT_TRUE(launch.LoadScript(options));
        launch.PrepareGame(eng);
        story = StoryScene::Build(eng, launch.Folder());
        events = std::make_unique<StoryTranscript>(transcript, story, false);
        scripted = std::make_unique<ScriptedAnswers>(eng, std::move(answers));
    }
    void step(double seconds) {
        // The small margin absorbs rounding in the summed frame times. Without it, a sum landing a
        // hair below the target would cost one more frame.
        const double end = eng.unscaledTime() + seconds - 1e-9;
        while (eng.unscaledTime() < end) {
            harness.Step();
            // The transcript has its turn before the answers, so it looks at the frame as it stood
            // before a button is pressed.
            events->AfterFrame();
            scripted->AfterFrame();
        }
    }
    // The transcript's lines of that event, without their time stamps.
    std::vector<std::string> lines(const std::string& event) const {
        std::vector<std::string> found;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            // The closing quote is part of the tag, so asking for Popup does not also return
            // PopupClosed lines.
            const std::string tag = "\"event\": \"" + event + "\"";
            if (auto at = line.find(tag); at != std::string::npos)
                found.push_back(line.substr(at));
        }
        return found;
    }

    // Declaration order matters from here on. The log capture exists before the harness starts,
    // eng refers into harness, and transcript writes to out and reads eng for its stamps.
    // Destruction runs backwards, so the two observers go before the story, transcript and engine
    // they were built on.
    engine::LogCapture log;
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    std::ostringstream out;
    Transcript transcript{out, [this] { return eng.time(); }};
    StoryLaunch launch;
    StoryScene story;
    std::unique_ptr<StoryTranscript> events;
    std::unique_ptr<ScriptedAnswers> scripted;
};

TEST_F(RunnerOverlayTest, PopupsNoticesLoadingAndSceneLoadsAreWrittenAsTheyHappen) {
    // Only the alert has an answer. The modal is left without one on purpose, so that it outlives
    // the scene load.
    start({{{"Opps", "Okay"}}, std::nullopt});
    AlertPopup::ShowDefault(
        {"Opps", "Seems you are disconnected from the network! Please try again!", "Okay", nullptr});
    ModalPopup::ShowDefault({"Leave?", "", "Yes", "No", nullptr, nullptr});
    step(0.5);
    NotificationBar::ShowNotification("You have unlocked a hidden chapter!");
    // No frame runs between these calls, yet the icon is expected to go up and then down in the
    // transcript, so a change is written when it happens. The second show adds no line, and one
    // hide undoes both shows: they are not counted.
    LoadingBar::ShowIcon();
    LoadingBar::ShowIcon();
    LoadingBar::HideIcon();
    SceneLoader::Instance()->LoadScene("MainMenu");
    step(2);

    EXPECT_EQ(
        lines("Popup"),
        (std::vector<std::string>{
            "\"event\": \"Popup\", \"kind\": \"AlertPopup\", \"title\": \"Opps\", \"content\": \"Seems you "
            "are disconnected from the network! Please try again!\", \"buttons\": [\"Okay\"]}",
            "\"event\": \"Popup\", \"kind\": \"ModalPopup\", \"title\": \"Leave?\", \"content\": \"\", "
            "\"buttons\": [\"Yes\", \"No\"]}"}));
    EXPECT_EQ(
        lines("PopupClosed"),
        std::vector<std::string>{"\"event\": \"PopupClosed\", \"title\": \"Opps\", \"button\": \"Okay\"}"});
    EXPECT_EQ(lines("Notice"),
              std::vector<std::string>{
                  "\"event\": \"Notice\", \"text\": \"You have unlocked a hidden chapter!\"}"});
    // The scene load raises the bar too; each change of the layers is one line.
    EXPECT_EQ(
        lines("Loading"),
        (std::vector<std::string>{
            "\"event\": \"Loading\", \"icon\": true, \"image\": false, \"bar\": false, \"IsLoading\": true}",
            "\"event\": \"Loading\", \"icon\": false, \"image\": false, \"bar\": false, \"IsLoading\": "
            "false}",
            "\"event\": \"Loading\", \"icon\": false, \"image\": false, \"bar\": true, \"IsLoading\": true}",
            "\"event\": \"Loading\", \"icon\": false, \"image\": false, \"bar\": false, \"IsLoading\": "
            "false}"}));
    // The menu is built in steps, and each step's share is one line.
    EXPECT_EQ(lines("Scene"),
              (std::vector<std::string>{
                  "\"event\": \"Scene\", \"name\": \"MainMenu\", \"progress\": 0, \"done\": false}",
                  "\"event\": \"Scene\", \"name\": \"MainMenu\", \"progress\": 0, \"done\": false}",
                  "\"event\": \"Scene\", \"name\": \"MainMenu\", \"progress\": 0.5, \"done\": false}",
                  "\"event\": \"Scene\", \"name\": \"MainMenu\", \"progress\": 1, \"done\": false}",
                  "\"event\": \"Scene\", \"name\": \"MainMenu\", \"progress\": 1, \"done\": true}"}));
    EXPECT_EQ(eng.ActiveScene()->Name(), "MainMenu");
    // The modal named by no answer is still up; the story's events stop with its scene.
    ASSERT_NE(PopupManager::Instance()->ActivePopup(), nullptr);
    EXPECT_EQ(PopupManager::Instance()->ActivePopup()->Title(), "Leave?");
    // More frames run with both observers still attached after the story scene has been replaced.
    // Nothing is compared afterwards; the frames just have to complete.
    step(1);
}

TEST_F(RunnerOverlayTest, AnswersPressTheNamedButtonsAndTypeIntoPrompts) {
    start({{{"Leave?", "No"}, {"", "Confirm"}, {"Odd", "Maybe"}}, "Robin"});
    std::vector<std::string> ran;
    // Popups lie over the loading overlay, so one is answered while the busy icon is up.
    LoadingBar::ShowIcon();
    ModalPopup::ShowDefault(
        {"Leave?", "", "Yes", "No", [&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); }});
    step(1);
    EXPECT_EQ(ran, std::vector<std::string>{"no"});
    LoadingBar::HideIcon();
    // Four popups are raised before any frame runs, and they are answered in the order they were
    // raised. The same Leave? answer serves each popup of that title, so an answer is not used up
    // by its first press.
    ModalPopup::ShowDefault(
        {"Leave?", "", "Yes", "No", [&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); }});
    PromptPopup::ShowDefault(
        {"", "", "Name", "Confirm", [&](const std::string& name) { ran.push_back(name); }});
    ModalPopup::ShowDefault(
        {"Leave?", "", "Yes", "No", [&] { ran.push_back("yes"); }, [&] { ran.push_back("no"); }});
    AlertPopup::ShowDefault({"Odd", "", "Okay", [&] { ran.push_back("odd"); }});
    step(3);
    // The first "no" comes from the popup under the busy icon. The rest follow the queue: "no",
    // the typed "Robin", then "no" again. Odd stays up, because its answer names a button it does
    // not have.
    EXPECT_EQ(ran, (std::vector<std::string>{"no", "no", "Robin", "no"}));
    ASSERT_NE(PopupManager::Instance()->ActivePopup(), nullptr);
    EXPECT_EQ(PopupManager::Instance()->ActivePopup()->Title(), "Odd");
    // The unmatched popup is warned about once, not again on each frame it stays up.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "The popup 'Odd' has no button 'Maybe'"));
}

TEST_F(RunnerOverlayTest, OfTheAnswersForOneTitleTheOneNamingAButtonOfThePopupIsPressed) {
    // For the popup offering Continue, the first answer does not fit and the second is pressed;
    // for the one offering Replay, the first fits. An answer that is passed over this way causes
    // no warning as long as another one fits.
    start({{{"Harbour", "Replay"}, {"Harbour", "Continue"}}, std::nullopt});
    std::vector<std::string> ran;
    for (const char* offered : {"Continue", "Replay"}) {
        const std::string button = offered;
        ModalPopup::ShowDefault({"Harbour", "", button, "Cancel", [&ran, button] { ran.push_back(button); },
                                 [&ran] { ran.push_back("Cancel"); }});
        step(1);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"Continue", "Replay"}));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(RunnerOverlayTest, AdsAnswerEveryVideoAndTheTranscriptShowsTheirSteps) {
    engine::Settings& settings = engine::Settings::Current();
    settings.Set("FB_REWARDED_PLACEMENT_ID", "fb-rewarded");
    settings.Set("ADMOB_APP_ID", "admob-app");
    settings.Set("ADMOB_REWARDED_AD_UNIT_ID", "admob-rewarded");
    settings.Set("VIDEO_ADS_GAME_ID", "");
    struct Case {
        const char* answer;
        std::vector<std::string> steps;
        const char* reward;
    };
    // Closing early differs from watching only by the missing AdEnded. The failing case loads
    // twice, because the fallback is tried after the first network fails.
    const Case cases[] = {
        {"watch", {"AdLoading", "AdLoaded", "AdShown", "AdEnded", "AdClosed"}, "true"},
        {"close", {"AdLoading", "AdLoaded", "AdShown", "AdClosed"}, "true"},
        {"fail", {"AdLoading", "AdLoadFailed", "AdLoading", "AdLoadFailed"}, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The cases share one stream, so the previous case's lines must go before this one is
        // compared.
        out.str("");
        AnswerOptions answers;
        std::vector<std::string> args{"--ads", c.answer};
        std::size_t i = 0;
        std::optional<std::string> error;
        ASSERT_TRUE(ParseAnswerOption(args, i, answers, error));
        ASSERT_FALSE(error);
        start(answers);
        PreloadRewardedVideoWithFallback();
        step(2);
        Operation_ShowRewardBasedVideo video;
        step(Operation_ShowRewardBasedVideo::DefaultTimeLimitSeconds);
        EXPECT_FALSE(video.KeepWaiting());

        std::vector<std::string> steps;
        std::istringstream in(out.str());
        // The text before an event's name is 10 characters long, so the name starts at at + 10 and
        // runs to the next quote. With at = 20, AdShown starts at 30, its closing quote is at 37,
        // and the length is 37 - 10 - 20 = 7. AdReward is left out here because it is checked on
        // its own below.
        for (std::string line; std::getline(in, line);)
            if (auto at = line.find("\"event\": \"Ad");
                at != std::string::npos && line.find("AdReward") == std::string::npos)
                steps.push_back(line.substr(at + 10, line.find('"', at + 10) - at - 10));
        EXPECT_EQ(steps, c.steps);
        // The primary network rewards at its impression, so closing early still pays; without any fill
        // the video never comes and the time limit ends the wait.
        const auto rewards = lines("AdReward");
        // Exactly one reward line is expected per video, even when no ad was shown; then it says
        // false.
        ASSERT_EQ(rewards.size(), 1u);
        EXPECT_NE(rewards[0].find(std::string("\"rewarded\": ") + c.reward), std::string::npos) << rewards[0];
        // The observers are dropped before the next start replaces the story that events was built
        // from. Otherwise they would live on until start creates their successors.
        events.reset();
        scripted.reset();
    }
    std::vector<std::string> args{"--ads", "maybe"};
    std::size_t i = 0;
    std::optional<std::string> error;
    AnswerOptions answers;
    // The parser returns true for a bad value as well: the result says the option was recognised,
    // and error says what was wrong with it.
    EXPECT_TRUE(ParseAnswerOption(args, i, answers, error));
    EXPECT_EQ(error, "--ads needs watch, close or fail");
}

}  // namespace
