/*
 * Covers when local reminders are due, what text they may carry and how they reach the
 * notification store. The first tests call the delivery time and pool functions directly; the
 * scene tests add components to an object, step a frame and read the result from an in-memory
 * store. For that they replace process-wide state, namely the time zone, the preferences, the
 * notification store and the wall clock, and undo it afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/services/LocalNotificationScheduler.h"
#include "engine/services/NotificationStore.h"
#include "engine/services/PushService.h"
#include "engine/services/WallClock.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/engagement/ComebackNotification.h"
#include "game/engagement/DailyNotification.h"
#include "game/engagement/PushNotificationSetup.h"

namespace {

using namespace std::chrono;
using engine::LogLevel;
using engine::WallClock;

// Gives a local time without a zone, so the delivery rules are tested apart from the machine's
// time zone.
local_seconds At(int y, unsigned m, unsigned d, int hh, int mm, int ss = 0) {
    return local_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

TEST(DailyNotificationTime, IsTheNextSevenInTheEvening) {
    const DailyNotification daily;
    struct Case {
        local_seconds now;
        local_seconds expected;
    };
    // At 18:59:59 the same day's 19:00 is still ahead by one second, but at 19:00 itself the next
    // day's is due. The last three rows carry the day over the end of a short February, onto a
    // leap day and over the end of a year.
    const Case cases[] = {
        {At(2024, 5, 10, 18, 59, 59), At(2024, 5, 10, 19, 0)},
        {At(2024, 5, 10, 19, 0), At(2024, 5, 11, 19, 0)},
        {At(2024, 5, 10, 23, 30), At(2024, 5, 11, 19, 0)},
        {At(2024, 5, 10, 0, 10), At(2024, 5, 10, 19, 0)},
        {At(2023, 2, 28, 22, 0), At(2023, 3, 1, 19, 0)},
        {At(2024, 2, 28, 22, 0), At(2024, 2, 29, 19, 0)},
        {At(2023, 12, 31, 20, 0), At(2024, 1, 1, 19, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(daily.DeliveryTime(c.now), c.expected) << c.now.time_since_epoch().count();
}

TEST(ComebackNotificationTime, IsTwoDaysLaterToTheSecond) {
    const ComebackNotification comeback;
    // 2023 is no leap year, so 28 February plus two days is 2 March, and the 7 seconds stay.
    EXPECT_EQ(comeback.DeliveryTime(At(2023, 2, 28, 22, 0, 7)), At(2023, 3, 2, 22, 0, 7));
}

TEST(NotificationPools, HoldTheMessagesWithTheirTypographicCharacters) {
    const DailyNotification daily;
    const ComebackNotification comeback;
    ASSERT_EQ(daily.Contents().size(), 13u);
    ASSERT_EQ(comeback.Contents().size(), 5u);
    // The escapes are UTF-8 bytes: E2 9D A4 is the heart U+2764 and EF B8 8F the selector U+FE0F
    // behind it. A hex escape takes in every hex digit that follows, so text starting with a digit
    // or a letter from a to f right after one needs a split literal.
    EXPECT_EQ(daily.Contents().front(),
              "Kiss Him or Close My Eyes! Choose my romance\xE2\x9D\xA4\xEF\xB8\x8F");
    EXPECT_EQ(daily.Contents()[6], "Take His Hand or Refuse! Make your own choice\xE2\x9D\xA3\xEF\xB8\x8F");
    EXPECT_EQ(daily.Contents().back(), "Dravo: Tonight you\xE2\x80\x99re gonna be mine!");
    EXPECT_EQ(comeback.Contents()[3],
              "Who\xE2\x80\x99s your love interest\xF0\x9F\x92\x95? Let\xE2\x80\x99s start with Dravo!");
    // No plain apostrophe anywhere: each is U+2019.
    for (const auto* pool : {&daily.Contents(), &comeback.Contents()})
        for (const std::string& message : *pool)
            EXPECT_EQ(message.find('\''), std::string::npos) << message;
}

TEST(NotificationPools, EveryMessageCanBeDrawnAndNoneOutsideThePool) {
    // The fixed seed makes the generator's sequence repeat from run to run. With even draws, the
    // chance that one of 13 messages stays out of 400 is about 13 x (12/13)^400, which is
    // negligible.
    std::mt19937 random(20240510);
    // These are the pool sizes asserted above; adding a message means changing both places.
    for (std::size_t size : {std::size_t{13}, std::size_t{5}}) {
        std::set<std::size_t> drawn;
        for (int i = 0; i < 400; ++i)
            drawn.insert(PooledNotification::PickIndex(random, size));
        EXPECT_EQ(drawn.size(), size);
        EXPECT_EQ(*drawn.begin(), 0u);
        // As many distinct indices as size, running from 0 to size - 1, leave no gap and none
        // outside: for 5 they are 0, 1, 2, 3 and 4.
        EXPECT_EQ(*drawn.rbegin(), size - 1);
    }
}

TEST(NotificationPools, EveryMessageIsDrawnWithTheGamesFontsWithoutAMissingGlyph) {
    engine::Harness harness;
    engine::GameObject* canvas = engine::CreateCanvas(harness.engine(), "Canvas");
    auto* label = engine::CreateUIObject(harness.engine(), "Text", canvas, {4000, 200})
                      ->AddComponent<engine::RichTextLabel>();
    engine::FontLibrary& fonts = engine::FontLibrary::Shared();
    const engine::FontFamily family = label->Font();
    const DailyNotification daily;
    const ComebackNotification comeback;
    for (const auto* pool : {&daily.Contents(), &comeback.Contents()}) {
        for (const std::string& message : *pool) {
            label->SetText(message);
            for (const engine::CharacterInfo& c : label->GetTextInfo().characterInfo) {
                // The check goes character by character against the regular face of the label's
                // family.
                EXPECT_TRUE(fonts.HasGlyph(family.regular, c.character))
                    << message << ": U+" << std::hex << static_cast<unsigned>(c.character);
                // The selector after a heart takes no room beside it.
                if (c.character == 0xFE0F) {
                    EXPECT_EQ(c.advance, 0.0f);
                }
            }
        }
    }
}

// A scene object holding the scheduler and both reminders, started at a fixed local time in UTC.
class NotificationSceneTest : public ::testing::Test {
protected:
    // Runs after the members are constructed but before a test calls build(), so the zone, stores
    // and clock are in place when the first reminder wakes.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // The text is copied because setenv may invalidate the pointer from getenv, and nullopt
        // keeps an unset variable apart from an empty one.
        savedTz = tz ? std::optional<std::string>(tz) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // Makes the C library read the changed TZ.
        tzset();
        engine::NotificationStore::SetCurrent(store.get());
        engine::PlayerPrefs::SetStore(&prefs);
        // Reads the member on each call, so the clock stands still unless a test changes now.
        WallClock::Set([this] { return now; });
    }
    // The clock and both store pointers refer to this fixture's members, so they are cleared
    // before those are destroyed.
    void TearDown() override {
        WallClock::Set(nullptr);
        engine::PlayerPrefs::SetStore(nullptr);
        engine::NotificationStore::SetCurrent(nullptr);
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    engine::GameObject* build() {
        engine::GameObject* object = eng.CreateObject("Notifications");
        object->AddComponent<engine::LocalNotificationScheduler>();
        object->AddComponent<DailyNotification>();
        object->AddComponent<ComebackNotification>();
        return object;
    }

    std::optional<std::string> savedTz;
    // Declared before the harness, so store and prefs outlive the engine objects that use them.
    std::unique_ptr<engine::NotificationStore> store = engine::NotificationStore::OpenInMemory();
    engine::MemoryKeyValueStore prefs;
    // 22:00 is past the day's 19:00 and 28 February ends the month, so the evening reminder falls
    // on 1 March and the comeback one on 2 March at 22:00.
    WallClock::TimePoint now = WallClock::TimePoint{sys_days{year{2023} / 2 / 28}} + hours{22};
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
};

TEST_F(NotificationSceneTest, EachStartAddsAnEveningAndAComebackNotificationOnTheGameChannel) {
    engine::LogCapture log;
    build();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Init Notification Orvane"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Inited Notification Orvane"));
    // Initialising happens during build, but adding waits for the first frame.
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Adding Notification Orvane"));
    harness.Step();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Added Notification Orvane"));
    // A second object registers the same channel again, which must not create a second entry,
    // while its two notifications add to the first two.
    build();
    harness.Step();

    ASSERT_EQ(store->Channels().size(), 1u);
    EXPECT_EQ(store->Channels()[0], PooledNotification::GameChannel());
    EXPECT_EQ(store->Channels()[0].name, "Default Game Channel");
    const DailyNotification daily;
    const ComebackNotification comeback;
    auto all = store->List();
    ASSERT_EQ(all.size(), 4u);
    // Holds as a system time because the local zone is UTC; in another zone 19:00 would be a
    // different instant.
    const std::int64_t evening =
        WallClock::TimePoint{sys_days{year{2023} / 3 / 1} + hours{19}}.time_since_epoch().count();
    const std::int64_t twoDays = (now + days{2}).time_since_epoch().count();
    // Each build adds one notification of either kind, yet both evening ones are expected first,
    // in line with their earlier delivery time.
    for (int i = 0; i < 4; ++i) {
        const auto& n = all[i];
        EXPECT_EQ(n.title, "Velorath");
        EXPECT_EQ(n.channelId, "0");
        EXPECT_EQ(n.createdAt, now.time_since_epoch().count());
        const auto& pool = i < 2 ? daily.Contents() : comeback.Contents();
        EXPECT_EQ(n.deliverAt, i < 2 ? evening : twoDays);
        // The text is drawn at random, so only its membership in the right pool can be checked.
        EXPECT_NE(std::find(pool.begin(), pool.end(), n.body), pool.end()) << n.body;
    }
}

TEST_F(NotificationSceneTest, TheSwitchOffSchedulesNothing) {
    prefs.SetInt("NOTIFICATION", 0);
    engine::LogCapture log;
    build();
    harness.Step();
    EXPECT_TRUE(store->List().empty());
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Adding Notification Orvane"));
    // The first object is still in the scene but does not catch up: the count of 2 below comes
    // from the new object alone.
    prefs.SetInt("NOTIFICATION", 1);
    build();
    harness.Step();
    EXPECT_EQ(store->List().size(), 2u);
}

TEST_F(NotificationSceneTest, WithoutASchedulerNothingIsAddedAndTheObjectIsNamed) {
    engine::LogCapture log;
    // The reminder stands on an object without a scheduler component, and the error has to name
    // that object.
    eng.CreateObject("Bare")->AddComponent<DailyNotification>();
    harness.Step();
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "'Bare' has no local notification scheduler"));
    EXPECT_TRUE(store->List().empty());
}

TEST_F(NotificationSceneTest, PushSetupConnectsTheAppIdAndShowsMessagesInFocus) {
    auto* setup = eng.CreateObject("Push")->AddComponent<PushNotificationSetup>();
    setup->appID = "3f6c2a9e-5b1d-4e8a-9c7f-2d4b6a8e1c03";
    // Connecting waits for the first frame, so an appID set after AddComponent still counts.
    EXPECT_FALSE(engine::PushService::Initialized());
    harness.Step();
    EXPECT_EQ(engine::PushService::AppId(), setup->appID);
    EXPECT_EQ(engine::PushService::InFocus(), engine::InFocusDisplay::Notification);
    EXPECT_FALSE(engine::PushService::Received().HasListeners());
}

}  // namespace
