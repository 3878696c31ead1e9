/*
 * Drives a retrying coroutine through the network alert and checks both ways the wait can go. With
 * a popup manager, each failed attempt stays suspended until the alert's button is pressed, and
 * the press lets the next attempt start a frame later. Without a manager there is nothing to
 * press, so the coroutine stays suspended and a warning gives the reason.
 */
#include "game/popup/NetworkAlert.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "game/popup/PopupFixture.h"

namespace {

struct Flow : engine::Component {
    int attempts = 0;
    bool finished = false;
    // Fails twice, then succeeds: the alert comes between the attempts.
    engine::Task doRun() {
        // The attempt is counted before it is tested: 1 and 2 enter the body and wait, 3 ends the
        // loop. Two alerts are therefore needed before finished is set.
        while (++attempts < 3)
            co_await NetworkAlert::doShowAndWait();
        finished = true;
    }
};

using NetworkAlertTest = PopupFixture;

TEST_F(NetworkAlertTest, TheFlowWaitsFrameByFrameUntilOkayWasPressedForEveryFailure) {
    auto* flow = eng.CreateObject("Flow")->AddComponent<Flow>();
    flow->StartTask(flow->doRun());
    Popup* alert = manager->ActivePopup();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->KindName(), "AlertPopup");
    EXPECT_EQ(alert->Title(), "Opps");
    EXPECT_EQ(alert->Content(), "Seems you are disconnected from the network! Please try again!");
    EXPECT_EQ(alert->Buttons(), std::vector<std::string>{"Okay"});

    harness.Step(120);
    EXPECT_EQ(flow->attempts, 1);
    ASSERT_TRUE(alert->Press("Okay"));
    // The flow retries on the next frame, while the first alert still fades out.
    harness.Step();
    EXPECT_EQ(flow->attempts, 2);
    ASSERT_TRUE(stepUntilPressable());
    EXPECT_NE(manager->ActivePopup(), alert);
    manager->ActivePopup()->PressConfirm();
    harness.Step();
    EXPECT_TRUE(flow->finished);
}

TEST(NetworkAlertWithoutManager, WaitsAndSaysWhy) {
    engine::Harness harness;
    engine::LogCapture log;
    auto* flow = harness.engine().CreateObject("Flow")->AddComponent<Flow>();
    flow->StartTask(flow->doRun());
    harness.Step(10);
    EXPECT_FALSE(flow->finished);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning,
                             "The network alert cannot be shown: there is no popup manager"));
}

}  // namespace
