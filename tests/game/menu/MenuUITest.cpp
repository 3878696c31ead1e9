/*
 * Checks how the menu sets up its states, enters the main screen and pairs exits with entries when
 * the state changes. Recording states write their calls to one shared journal, so the order across
 * several states can be compared as a single list. The states are added first; then initMenu runs
 * the whole start, or ChangeState is called directly without it.
 */
#include "game/menu/MenuUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/menu/MenuFixture.h"

namespace {

// Needs its name and journal before the menu makes a call on it, since the journal pointer starts
// out null.
class RecordingState : public BaseUIState<MenuUI> {
public:
    std::string name;
    std::vector<std::string>* journal = nullptr;

    engine::Task Init(MenuUI* UI) override {
        // One entry before the wait and one after it: set-ups that overlapped would put "second
        // set-up" ahead of "first ready".
        journal->push_back(name + " set-up");
        co_await BaseUIState<MenuUI>::Init(UI);
        journal->push_back(name + " ready");
    }
    void OnEnter(MenuUI*) override { journal->push_back(name + " enter"); }
    void OnExit(MenuUI*) override { journal->push_back(name + " exit"); }
};

class MenuUITest : public MenuFixture {
protected:
    std::vector<std::string> journal;

    // The order of these calls is the component order in which InitSetsUpEveryState expects the
    // set-ups.
    RecordingState* addState(const std::string& name) {
        auto* state = ui->gameObject()->AddComponent<RecordingState>();
        state->name = name;
        state->journal = &journal;
        return state;
    }
};

TEST_F(MenuUITest, InitSetsUpEveryStateInComponentOrderOneAfterTheOtherThenEntersTheMainScreen) {
    addState("first");
    addState("second");
    std::vector<std::string> changes;
    ui->StateChanged.Add([&](MenuUI::State* state) { changes.push_back(MenuUI::StateName(state)); });
    engine::LogCapture capture;

    initMenu();
    // No "enter" entry appears, because set-up alone does not enter a state.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"first set-up", "first ready", "second set-up", "second ready"}));
    EXPECT_EQ(ui->ActiveState(), mainState);
    EXPECT_EQ(changes, std::vector<std::string>{"UIState_Main_Main"});
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Init Start"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Init Done"));
}

TEST_F(MenuUITest, AMenuWithoutItsMainScreenSaysSoAndOpensOnNone) {
    eng.Destroy(mainState);
    // Lets the removal take effect before initMenu looks for the screen.
    harness.Step();
    std::vector<std::string> changes;
    ui->StateChanged.Add([&](MenuUI::State* state) { changes.push_back(MenuUI::StateName(state)); });
    engine::LogCapture capture;
    initMenu();
    EXPECT_EQ(ui->ActiveState(), nullptr);
    EXPECT_EQ(changes, std::vector<std::string>{""});
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "MenuUI has no UIState_Main_Main, so the menu opens on no screen"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Init Done"));
}

TEST_F(MenuUITest, ChangingToTheActiveStateExitsAndEntersItAgain) {
    RecordingState* first = addState("first");
    RecordingState* second = addState("second");
    ui->ChangeState(first);
    ui->ChangeState(first);
    ui->ChangeState(second);
    // Null leaves the second state without entering another, so the journal ends on an exit.
    ui->ChangeState(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"first enter", "first exit", "first enter", "first exit",
                                                 "second enter", "second exit"}));
    EXPECT_EQ(ui->ActiveState(), nullptr);
}

}  // namespace
