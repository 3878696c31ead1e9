/*
 * Follows notifications from an in-memory store, through the delivery component, to the events
 * that announce them. Local ones are written by the scheduler and push ones by PushService::Send;
 * stepping the harness moves the wall clock and lets the delivery take what is due. The tests then
 * look at the bodies collected from the events, or at the state left in the store.
 */
#include "engine/services/NotificationDelivery.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/services/LocalNotificationScheduler.h"
#include "engine/services/PushService.h"
#include "engine/services/WallClock.h"

namespace {

using engine::NotificationState;
using engine::NotificationStore;
using engine::WallClock;

constexpr const char* kAppId = "3f6c2a9e-5b1d-4e8a-9c7f-2d4b6a8e1c03";

// The wall clock moves with the harness's real time from a fixed moment.
class NotificationDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        NotificationStore::SetCurrent(store.get());
        // The cast drops fractions of a second, so quarter-second frames advance this clock once
        // in four frames.
        WallClock::Set(
            [this] { return start + std::chrono::seconds{static_cast<long long>(eng.unscaledTime())}; });
        engine::GameObject* object = eng.CreateObject("Notifications");
        scheduler = object->AddComponent<engine::LocalNotificationScheduler>();
        engine::NotificationChannel channel;
        channel.id = "0";
        scheduler->Initialize({channel});
        delivery = object->AddComponent<engine::NotificationDelivery>();
        delivery->Shown.Add([this](const engine::StoredNotification& n) { shown.push_back(n.body); });
    }
    void TearDown() override {
        // The clock function captures the fixture, so it is removed before the fixture is
        // destroyed.
        WallClock::Set(nullptr);
        NotificationStore::SetCurrent(nullptr);
    }
    void schedule(const std::string& body, int secondsFromStart) {
        engine::LocalNotification n = scheduler->CreateNotification();
        n.title = "Velorath";
        n.body = body;
        n.deliveryTime = start + std::chrono::seconds{secondsFromStart};
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_GT(scheduler->ScheduleNotification(n), 0);
    }

    std::unique_ptr<NotificationStore> store = NotificationStore::OpenInMemory();
    WallClock::TimePoint start{std::chrono::seconds{1'700'000'000}};
    engine::Harness harness{0.25};
    // Refers into harness, so it must stay declared after it.
    engine::Engine& eng = harness.engine();
    engine::LocalNotificationScheduler* scheduler = nullptr;
    engine::NotificationDelivery* delivery = nullptr;
    std::vector<std::string> shown;
};

TEST_F(NotificationDeliveryTest, ShowsALocalNotificationOnceWhenItFallsDue) {
    schedule("now", 0);
    schedule("soon", 3);
    harness.Step();
    EXPECT_EQ(shown, std::vector<std::string>{"now"});
    // At most 2.75 seconds have passed by now, short of the 3 at which "soon" falls due; the next
    // 1.5 seconds carry the clock past it.
    harness.StepFor(2.5);
    EXPECT_EQ(shown.size(), 1u);
    harness.StepFor(1.5);
    EXPECT_EQ(shown, (std::vector<std::string>{"now", "soon"}));
    harness.StepFor(5);
    EXPECT_EQ(shown.size(), 2u);
}

TEST_F(NotificationDeliveryTest, AClosedGateMutesWhatFallsDue) {
    bool on = false;
    // The gate reads the local variable by reference, so the test can open it later without
    // setting a new gate.
    delivery->gate = [&on] { return on; };
    schedule("while off", 0);
    harness.Step();
    // Opening the gate afterwards brings nothing back: the notification was already taken from
    // Pending to Muted while it was closed.
    on = true;
    harness.StepFor(2);
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(store->List().size(), 1u);
    EXPECT_EQ(store->List()[0].state, NotificationState::Muted);
}

TEST_F(NotificationDeliveryTest, PushMessagesWaitForTheirAppsClientAndShowInFocus) {
    ASSERT_GT(engine::PushService::Send(*store, kAppId, "Velorath", "for us", 0), 0);
    ASSERT_GT(
        engine::PushService::Send(*store, "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", "Velorath", "elsewhere", 0),
        0);
    // Send answers a malformed app id with 0, where an accepted message gets a positive number.
    EXPECT_EQ(engine::PushService::Send(*store, "not-an-id", "Velorath", "refused", 0), 0);
    std::vector<std::string> received;
    engine::PushService::Received().Add([&](const engine::PushMessage& m) { received.push_back(m.body); });
    // The messages are due at once, yet no app id has been set, so they stay in the store.
    harness.StepFor(2);
    EXPECT_TRUE(received.empty());

    EXPECT_FALSE(engine::PushService::Initialize("not-an-id"));
    ASSERT_TRUE(engine::PushService::Initialize(kAppId));
    engine::PushService::SetInFocusDisplay(engine::InFocusDisplay::Notification);
    harness.StepFor(1.5);
    // The message sent to the other app id is just as due but is not delivered here. With the
    // in-focus display set to Notification, the one for this app reaches both the Received and the
    // Shown event.
    EXPECT_EQ(received, std::vector<std::string>{"for us"});
    EXPECT_EQ(shown, std::vector<std::string>{"for us"});
}

}  // namespace
