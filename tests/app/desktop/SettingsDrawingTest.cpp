// The settings panel in a desktop window under SDL's dummy video driver: drawn with the saved values
// and usable with the mouse.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/desktop/DesktopWindow.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/AssetFolders.h"
#include "engine/Harness.h"
#include "engine/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIBuilders.h"
#include "game/engagement/SettingPanel.h"
#include "scenes/SettingsScreen.h"

namespace {

class SettingsDrawingTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 960, kHeight = 540;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        engine::AssetFolders::SetRoots({std::string(VELORATH_SOURCE_DIR) + "/content"});
        engine::PlayerPrefs::SetStore(&store);
        std::string error;
        window = desktop::DesktopWindow::Open({"Velorath", kWidth, kHeight}, error);
        ASSERT_NE(window, nullptr) << error;
        renderer = std::make_unique<desktop::SceneRenderer>(window->Renderer());
        engine::GameObject* canvas = engine::CreateCanvas(eng, "MenuCanvas");
        screen = SettingsScreen::Build(eng, canvas, [this] { ++closes; });
    }
    void TearDown() override {
        renderer.reset();
        window.reset();
        engine::PlayerPrefs::SetStore(nullptr);
    }
    // Draws a frame and reads it back from the saved screenshot.
    void shoot(const std::string& name) {
        renderer->Draw(eng);
        shot = testing::TempDir() + name + "_" + std::to_string(getpid()) + ".png";
        std::string error;
        ASSERT_TRUE(window->SaveScreenshot(shot, error)) << error;
        picture.reset(IMG_Load(shot.c_str()));
        ASSERT_NE(picture, nullptr) << IMG_GetError();
        picture.reset(SDL_ConvertSurfaceFormat(picture.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    // The colour at a canvas point (the canvas fills the window at half size, y up).
    SDL_Color at(float x, float y) const {
        const int px = static_cast<int>(x * kWidth / 1920),
                  py = static_cast<int>((1080 - y) * kHeight / 1080);
        auto* row = static_cast<const std::uint8_t*>(picture->pixels) + py * picture->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[px];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }
    static bool rose(SDL_Color c) { return c.r > c.g + 80 && c.r > c.b + 50; }
    // A left click at a canvas point, through the window's own event handling.
    void click(float x, float y) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<int>(x * kWidth / 1920);
            e.button.y = static_cast<int>((1080 - y) * kHeight / 1080);
            SDL_PushEvent(&e);
        }
        window->PumpEvents(eng, {});
        harness.Step();
    }

    engine::MemoryKeyValueStore store;
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    std::unique_ptr<desktop::DesktopWindow> window;
    std::unique_ptr<desktop::SceneRenderer> renderer;
    SettingsScreen screen;
    int closes = 0;
    std::string shot;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> picture{nullptr, SDL_FreeSurface};
};

TEST_F(SettingsDrawingTest, ThePanelShowsTheSavedValuesAndTakesClicks) {
    store.SetString("USER_ID", "u-4711");
    store.SetFloat("MUSICVOLUME", 0.25f);
    store.SetFloat("SFXVOLUME", 0.75f);
    store.SetString("FACEBOOK_ID", "100042");
    screen.panel->OpenPanel();
    harness.StepFor(0.5);
    shoot("settings_opened");

    // Music filled a quarter of its track, effects three quarters; the switch shows its check mark.
    EXPECT_TRUE(rose(at(940, 670))) << shot;
    EXPECT_FALSE(rose(at(1300, 670))) << shot;
    EXPECT_TRUE(rose(at(1200, 570))) << shot;
    EXPECT_FALSE(rose(at(1340, 570))) << shot;
    EXPECT_TRUE(rose(at(912, 472))) << shot;
    // The linked account's login button is greyed out.
    EXPECT_FALSE(rose(at(640, 330))) << shot;

    screen.panel->FacebookLoginBtn->interactable = true;
    harness.Step();
    shoot("settings_login_enabled");
    EXPECT_TRUE(rose(at(640, 330))) << shot;

    // Clicks in the window move the music slider, switch notifications off and close the panel.
    click(880 + 500 * 0.6f, 670);
    EXPECT_NEAR(screen.panel->musicVolumeSlider->Value(), 0.6f, 0.01f);
    EXPECT_NEAR(store.GetFloat("MUSICVOLUME"), 0.6f, 0.01f);
    click(912, 472);
    EXPECT_FALSE(screen.panel->notificationToggle->IsOn());
    EXPECT_EQ(store.GetInt("NOTIFICATION", -1), 0);
    click(1400, 965);
    EXPECT_EQ(closes, 1);
    harness.Step();
    shoot("settings_clicked");
    EXPECT_FALSE(rose(at(912, 472))) << shot;
}

}  // namespace
