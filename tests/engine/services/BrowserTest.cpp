/*
 * Checks which store address OpenStorePage picks from the PLATFORM setting: "Android" gets the
 * Android one, and the other four platforms tried get the iOS one.
 */
#include "engine/services/Browser.h"

#include <gtest/gtest.h>

#include "engine/Settings.h"

namespace {

TEST(BrowserStorePage, OpensTheAndroidStoreOnAndroidAndTheIOSStoreAnywhereElse) {
    // A copy, not a reference, so the edits below leave it untouched and the last line can restore
    // the shared settings.
    const engine::Settings saved = engine::Settings::Current();
    engine::Settings& settings = engine::Settings::Current();
    settings.Set("STORE_URL_ANDROID", "https://store.example/android");
    settings.Set("STORE_URL_IOS", "https://store.example/ios");
    struct Case {
        const char* platform;
        const char* store;
    };
    for (const Case& c : {Case{"Android", "android"}, Case{"iOS", "ios"}, Case{"macOS", "ios"},
                          Case{"Windows", "ios"}, Case{"Linux", "ios"}}) {
        settings.Set("PLATFORM", c.platform);
        engine::Browser::OpenStorePage();
        EXPECT_EQ(engine::Browser::LastOpened(), std::string("https://store.example/") + c.store)
            << c.platform;
    }
    engine::Settings::SetCurrent(saved);
}

}  // namespace
