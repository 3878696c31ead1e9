/*
 * Builds the engagement objects in a harness engine and checks what they leave in services shared
 * by the whole process: reminders in the notification store, the push and attribution app IDs, and
 * events at the analytics client. Those services are reached through static setters, so each test
 * installs its own before the objects run. It takes them out again at the end, or later tests
 * would use pointers to dead locals.
 */
#include "scenes/EngagementObjects.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/services/AttributionClient.h"
#include "engine/services/NotificationStore.h"
#include "engine/services/PushService.h"
#include "engine/ui/Button.h"
#include "game/engagement/AnalyticsEventButton.h"
#include "game/engagement/AttributionHandler.h"

namespace {

// Starts the objects twice, in two scenes of a run that uses the shipped settings.
TEST(EngagementObjects, WithTheShippedSettingsEachSceneStartAddsTwoRemindersAndAttributionStartsOnce) {
    // This is a copy, so it outlives the SetCurrent below and can be put back at the end.
    const engine::Settings saved = engine::Settings::Current();
    engine::LogCapture log;
    engine::Settings::SetCurrent(
        engine::Settings::Load(std::string(VELORATH_TEST_DATA) + "/../../settings/settings.json"));
    auto store = engine::NotificationStore::OpenInMemory();
    engine::NotificationStore::SetCurrent(store.get());
    engine::MemoryKeyValueStore prefs;
    engine::PlayerPrefs::SetStore(&prefs);
    {
        // The inner scope destroys the engine and its objects while the stores are still
        // installed, so anything they do on the way out finds them.
        engine::Harness harness;
        engine::Engine& eng = harness.engine();
        eng.CreateScene("Login");
        EngagementObjects first = EngagementObjects::Build(eng);
        harness.Step();
        eng.ReplaceScenes("Login");
        EngagementObjects::Build(eng);
        harness.Step(2);

        // Two scene starts with two reminders each make four; the second start does not replace
        // the first one's.
        EXPECT_EQ(store->List().size(), 4u);
        EXPECT_EQ(engine::PushService::AppId(), engine::Settings::Current().GetString("PUSH_APP_ID"));
        EXPECT_EQ(engine::AttributionClient::InitializeCount(), 1);
        // The handler from the first build outlives the scene replacement, and the second build
        // does not take its place. That is why the client was initialised once.
        EXPECT_EQ(AttributionHandler::Instance(), first.attribution);
        EXPECT_EQ(engine::AttributionClient::AppId(), "com.velorath.romance");
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
    }
    engine::PlayerPrefs::SetStore(nullptr);
    engine::NotificationStore::SetCurrent(nullptr);
    engine::Settings::SetCurrent(saved);
}

// Each click reports once; a click after the reporter is gone reports nothing.
TEST(EngagementObjects, AButtonThatReportsItsClicks) {
    struct Recording : engine::AnalyticsClient {
        std::vector<std::string> names;
        void LogEvent(std::string_view name, std::span<const engine::AnalyticsParameter>) override {
            names.emplace_back(name);
        }
    } recording;
    engine::Analytics::SetClient(&recording);
    engine::Harness harness;
    auto* button = harness.engine().CreateObject("SettingsButton")->AddComponent<engine::Button>();
    AnalyticsEventButton* reporter = EngagementObjects::ReportClicks(*button, "settings_button_pressed");
    button->onClick.Invoke();
    button->onClick.Invoke();
    // Only the reporter is destroyed, not the button. The step completes the removal before the
    // third click, which must then find no listener.
    harness.engine().Destroy(reporter);
    harness.Step();
    button->onClick.Invoke();
    engine::Analytics::SetClient(nullptr);
    EXPECT_EQ(recording.names,
              (std::vector<std::string>{"settings_button_pressed", "settings_button_pressed"}));
}

}  // namespace
