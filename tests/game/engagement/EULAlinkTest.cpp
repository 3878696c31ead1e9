/*
 * Checks which address each link button hands to the browser, with the settings as the source
 * unless the component has an address of its own.
 */
#include "game/engagement/EULAlink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Harness.h"
#include "engine/Settings.h"
#include "engine/services/Browser.h"

namespace {

TEST(EULAlinkTest, EachButtonOpensItsPageFromTheDeploymentSettings) {
    engine::Harness harness;
    engine::Settings settings;
    settings.Set("USER_AGREEMENT_URL", "https://pages.test/eula");
    settings.Set("HELP_URL", "https://pages.test/help");
    // The current settings are global, so a copy is kept and put back at the end.
    const engine::Settings saved = engine::Settings::Current();
    engine::Settings::SetCurrent(settings);
    std::vector<std::string> opened;
    engine::Browser::SetOpener([&](const std::string& url) { opened.push_back(url); });

    auto* links = harness.engine().CreateObject("Links")->AddComponent<EULAlink>();
    links->OpenHelp();
    links->OpenEULA();
    EXPECT_EQ(opened, (std::vector<std::string>{"https://pages.test/help", "https://pages.test/eula"}));

    // Addresses the scene gives win over the settings.
    engine::GameObject* object = harness.engine().CreateObject("Other");
    // Inactive while it is built, so the component wakes with its address already set.
    object->SetActive(false);
    auto* own = object->AddComponent<EULAlink>();
    own->eulaurl = "https://other.test/terms";
    object->SetActive(true);
    own->OpenEULA();
    EXPECT_EQ(opened.back(), "https://other.test/terms");
    engine::Settings::SetCurrent(saved);
    // The opener captures a local by reference and must not outlive the test.
    engine::Browser::SetOpener(nullptr);
}

}  // namespace
