// The network alert drawn over the demo chapter and over the loading overlay by the desktop renderer,
// with the overlay's art.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/StoryLaunch.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/AssetFolders.h"
#include "engine/Harness.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/content/LoadingBar.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/popup/PopupManager.h"
#include "game/rewards/DailyReward.h"
#include "scenes/StoryScene.h"

namespace {

class OverlayDrawingTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 960, kHeight = 540;

    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        renderer = std::make_unique<desktop::SceneRenderer>(sdl);

        StoryOptions options;
        options.script = std::string(VELORATH_SOURCE_DIR) + "/content/demo/script.json";
        ASSERT_TRUE(launch.LoadScript(options));
        // Tests run away from the repository, so the shared art is named in full.
        engine::AssetFolders::SetRoots({launch.Folder(), std::string(VELORATH_SOURCE_DIR) + "/content"});
        launch.PrepareGame(eng);
        story = StoryScene::Build(eng, launch.Folder());
        launch.BeginPlayback(*story.dialogueSystem, options);
        harness.StepFor(2);
    }
    void TearDown() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    void draw() {
        renderer->Draw(eng);
        SDL_RenderFlush(sdl);
    }
    SDL_Color at(int x, int y) const {
        auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }
    static int brightness(SDL_Color c) { return c.r + c.g + c.b; }
    // A canvas point as a window pixel at this size (the canvas fills the window, y down).
    static std::pair<int, int> pixelOf(float x, float y) {
        return {static_cast<int>(x * kWidth / 1920), static_cast<int>((1080 - y) * kHeight / 1080)};
    }

    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    StoryLaunch launch;
    StoryScene story;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<desktop::SceneRenderer> renderer;
};

TEST_F(OverlayDrawingTest, TheNetworkAlertIsDrawnOverTheStoryWithItsTitle) {
    draw();
    const auto [cornerX, cornerY] = pixelOf(100, 980);
    const SDL_Color cornerBefore = at(cornerX, cornerY);

    AlertPopup::ShowDefault({NetworkAlert::Title, NetworkAlert::Content, NetworkAlert::Button, nullptr});
    harness.StepFor(0.2);
    draw();
    const std::string shot = testing::TempDir() + "overlay_alert_" + std::to_string(getpid()) + ".png";
    IMG_SavePNG(surface, shot.c_str());

    // The backdrop dims the story around the panel.
    EXPECT_LT(brightness(at(cornerX, cornerY)), brightness(cornerBefore) * 3 / 4) << shot;
    // The cream panel in the middle, the rose button below the text.
    const auto [panelX, panelY] = pixelOf(600, 470);
    const SDL_Color panel = at(panelX, panelY);
    EXPECT_GT(panel.r, 235);
    EXPECT_GT(panel.g, 230);
    EXPECT_GT(panel.b, 220);
    const auto [buttonX, buttonY] = pixelOf(820, 330);
    const SDL_Color button = at(buttonX, buttonY);
    EXPECT_GT(button.r, button.g + 40) << "rose";

    // The title reads "Opps" and its ink is on the panel.
    auto* alert = dynamic_cast<AlertPopup*>(PopupManager::Instance()->ActivePopup());
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(alert->titleLabel);
    EXPECT_EQ(alert->titleLabel->VisibleText(), "Opps");
    const engine::Rect title =
        alert->titleLabel->gameObject()->GetComponent<engine::RectTransform>()->WorldRect();
    const auto [left, top] = pixelOf(title.x, title.y + title.height);
    const auto [right, bottom] = pixelOf(title.x + title.width, title.y);
    int ink = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            ink += brightness(at(x, y)) < 250 ? 1 : 0;
    EXPECT_GT(ink, 100) << "the title's glyphs are drawn";
    // Nothing but the title's four letters: the ink stays in the middle of its row.
    int inkAtEdges = 0;
    for (int y = top; y < bottom; ++y)
        for (int x : {left + 2, right - 60})
            inkAtEdges += brightness(at(x, y)) < 250 ? 1 : 0;
    EXPECT_EQ(inkAtEdges, 0);
}

// A save's retry asks with the busy icon and the loading picture up: the alert is drawn over both.
TEST_F(OverlayDrawingTest, TheNetworkAlertIsDrawnOverTheLoadingPicture) {
    LoadingBar::ShowImage();
    LoadingBar::ShowIcon();
    harness.StepFor(0.3);
    draw();
    const auto [panelX, panelY] = pixelOf(600, 470);
    const SDL_Color picture = at(panelX, panelY);

    AlertPopup::ShowDefault({NetworkAlert::Title, NetworkAlert::Content, NetworkAlert::Button, nullptr});
    harness.StepFor(0.2);
    draw();
    const std::string shot =
        testing::TempDir() + "overlay_alert_loading_" + std::to_string(getpid()) + ".png";
    IMG_SavePNG(surface, shot.c_str());
    const SDL_Color panel = at(panelX, panelY);
    EXPECT_FALSE(picture.r > 235 && picture.g > 230 && picture.b > 220) << "the picture is not the panel";
    EXPECT_GT(panel.r, 235) << shot;
    EXPECT_GT(panel.g, 230) << shot;
    EXPECT_GT(panel.b, 220) << shot;
}

// The daily reward's offer has the longest title and button: the title stays on one line between the
// hearts at the ends of the title bar, however long, a short title keeps its full size, and the
// decline button's label keeps to one line inside its button.
TEST_F(OverlayDrawingTest, APopupTitleStaysOnOneLineBetweenTheBarsHearts) {
    for (const std::string& text :
         {DailyReward::OfferTitle(3), std::string("Collect Free Diamonds! (3/3) and more"),
          std::string(NetworkAlert::Title)}) {
        SCOPED_TRACE(text);
        ModalPopup::ShowDefault({text, "5", DailyReward::WatchButton, DailyReward::DeclineButton, {}, {}});
        harness.StepFor(0.4);
        draw();
        auto* modal = dynamic_cast<ModalPopup*>(PopupManager::Instance()->ActivePopup());
        ASSERT_NE(modal, nullptr);
        engine::RichTextLabel* title = modal->titleLabel.Get();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->LineCount(), 1);
        if (text == NetworkAlert::Title) {
            EXPECT_EQ(title->FontSize(), 50);
        }
        // "Maybe next time" is too long for its button at full size: one line, inside the pill's ends.
        engine::RichTextLabel* decline = modal->negativeButtonLabel.Get();
        ASSERT_NE(decline, nullptr);
        EXPECT_EQ(decline->LineCount(), 1);
        EXPECT_LE(decline->GetTextInfo().lineInfo.at(0).width, 300);

        // The bar's left end, from its edge past the heart to where the title starts: no dark ink.
        const std::string shot = testing::TempDir() + "overlay_title_" + std::to_string(getpid()) + ".png";
        IMG_SavePNG(surface, shot.c_str());
        const auto [left, top] = pixelOf(522, 768);
        const auto [right, bottom] = pixelOf(583, 692);
        const auto [farLeft, farTop] = pixelOf(1337, 768);
        const auto [farRight, farBottom] = pixelOf(1398, 692);
        int inkAtEnds = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x)
                inkAtEnds += brightness(at(x, y)) < 300 ? 1 : 0;
            for (int x = farLeft; x < farRight; ++x)
                inkAtEnds += brightness(at(x, y)) < 300 ? 1 : 0;
        }
        EXPECT_EQ(inkAtEnds, 0) << shot;

        modal->Confirm(false);
        harness.StepFor(0.5);
    }
}

}  // namespace
