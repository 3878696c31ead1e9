/*
 * Exercises the handler that starts attribution on its first frame and stays the single instance
 * across scene changes. The tests place handlers in a harness, step frames, then read the outcome
 * from the static state of AttributionClient and from the log. That state belongs to one run of
 * the game, so a new harness clears it.
 */
#include "game/engagement/AttributionHandler.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/services/AttributionClient.h"

namespace {

using engine::AttributionClient;
using engine::LogLevel;

constexpr const char* kKey = "Vx7Qm2Lp9Rt4Kc8Wn3Hd6Z";

class AttributionHandlerTest : public ::testing::Test {
protected:
    // The fields are filled in after AddComponent, which is early enough because the handler uses
    // them in the first Step; a test can still overwrite one before that.
    AttributionHandler* place(const std::string& objectName) {
        auto* handler = eng.CreateObject(objectName)->AddComponent<AttributionHandler>();
        handler->devKey = kKey;
        handler->appID = "com.velorath.romance";
        return handler;
    }

    engine::Harness harness;
    engine::Engine& eng = harness.engine();
};

TEST_F(AttributionHandlerTest, TheFirstHandlerIsKeptAndALaterScenesCopyIsDestroyed) {
    engine::LogCapture log;
    eng.CreateScene("Login");
    AttributionHandler* first = place("AttributionReceiver");
    harness.Step();
    EXPECT_EQ(AttributionHandler::Instance(), first);
    EXPECT_EQ(AttributionClient::InitializeCount(), 1);
    EXPECT_EQ(AttributionClient::AppId(), "com.velorath.romance");
    EXPECT_EQ(AttributionClient::CallbackObjectName(), "AttributionReceiver");

    eng.ReplaceScenes("MainMenu");
    // A handle turns false once its object is destroyed, where a raw pointer would dangle.
    engine::Handle<engine::GameObject> copy = place("AttributionReceiver")->gameObject();
    harness.Step(2);
    EXPECT_FALSE(copy);
    EXPECT_EQ(AttributionHandler::Instance(), first);
    EXPECT_EQ(AttributionClient::InitializeCount(), 1);
    // The key is a credential: the log shows only its end.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(kKey), std::string::npos) << line.text;
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Info, "...Hd6Z"));
}

TEST_F(AttributionHandlerTest, AKeyOfTheWrongFormLeavesAttributionOff) {
    engine::LogCapture log;
    AttributionHandler* handler = place("AttributionReceiver");
    // Ten characters, two of them neither letter nor digit, so both length and alphabet are wrong.
    handler->devKey = "short-key!";
    harness.Step();
    EXPECT_FALSE(AttributionClient::Initialized());
    EXPECT_TRUE(
        log.ContainsSubstring(LogLevel::Error, "is not 22 letters and digits; attribution stays off"));
}

TEST_F(AttributionHandlerTest, ANewRunOfTheGameStartsOver) {
    place("AttributionReceiver");
    harness.Step();
    ASSERT_EQ(AttributionClient::InitializeCount(), 1);
    // The fixture's harness is still alive here; constructing another is enough to start over.
    engine::Harness next;
    EXPECT_EQ(AttributionHandler::Instance(), nullptr);
    EXPECT_EQ(AttributionClient::InitializeCount(), 0);
}

}  // namespace
