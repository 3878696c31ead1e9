// The menu's main screen drawn by the desktop renderer with the game's art, against the reference
// server: the backdrop, the title bar, the catalogue's covers in the carousel, the panel and the hint.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/desktop/SceneRenderer.h"
#include "engine/AssetFolders.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/menu/BookSelect.h"
#include "game/menu/MenuUI.h"
#include "game/menu/Tutorial.h"
#include "game/menu/UIState_Main_Gallery.h"
#include "game/menu/UIState_Main_Main.h"
#include "scenes/MainMenuScene.h"
#include "scenes/MenuGameFixture.h"

namespace {

class MainScreenDrawingTest : public menutest::MenuGameFixture {
protected:
    static constexpr int kWidth = 960, kHeight = 540;

    void SetUp() override {
        MenuGameFixture::SetUp();
        surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        renderer = std::make_unique<desktop::SceneRenderer>(sdl);
        // Tests run away from the repository, so the art is named in full: the menu's frames in
        // content/ui, the covers (the demo's backgrounds here) in content/demo.
        const std::string content = std::string(VELORATH_SOURCE_DIR) + "/content";
        engine::AssetFolders::SetRoots({content, content + "/demo"});
    }
    void TearDown() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        MenuGameFixture::TearDown();
    }
    SDL_Color at(float canvasX, float canvasY) const {
        const int x = static_cast<int>(canvasX * kWidth / 1920);
        const int y = static_cast<int>((1080 - canvasY) * kHeight / 1080);
        auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), 255};
    }
    // The text of the label at that path below the menu's canvas.
    std::string labelText(const std::string& path) {
        engine::GameObject* canvas = eng.FindObject("MenuCanvas");
        engine::GameObject* object = canvas ? canvas->Find(path) : nullptr;
        auto* label = object ? object->GetComponent<engine::RichTextLabel>() : nullptr;
        return label ? label->VisibleText() : "";
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<desktop::SceneRenderer> renderer;
};

TEST_F(MainScreenDrawingTest, TheMainScreenShowsTheTitleTheCoversThePanelAndTheFirstHint) {
    newPlayer();
    prefs.SetInt("TUTORIAL_STAGE", 2);
    MainMenu* menu = openMenuAndWait();
    ASSERT_NE(menu, nullptr);
    harness.StepFor(1.5);
    renderer->Draw(eng);
    SDL_RenderFlush(sdl);
    const std::string shot = testing::TempDir() + "main_screen_" + std::to_string(getpid()) + ".png";
    IMG_SavePNG(surface, shot.c_str());

    // The dusk backdrop: dark violet at the top corner, warmer towards the middle.
    const SDL_Color sky = at(40, 1040);
    EXPECT_LT(sky.r + sky.g + sky.b, 300) << shot;
    EXPECT_GT(sky.b, sky.g) << shot;
    // The rose title bar hangs 40 below the top edge, its text in the middle.
    const SDL_Color title = at(700, 1000);
    EXPECT_GT(title.r, 200) << shot;
    EXPECT_GT(title.r, title.g + 60) << shot;
    EXPECT_EQ(labelText("CharacterSelectTitle/Text"), "Choose Your Story");
    // The book's cover in the first slot of the carousel (the demo's harbour at dusk) with its name.
    const SDL_Color cover = at(224, 700);
    EXPECT_NE(cover.r + cover.g + cover.b, 0) << shot;
    EXPECT_EQ(labelText("BookCarousel/Content/Book1/Name"), "Harbour Lights");
    // The dark panel along the bottom edge with its rose gallery button.
    const SDL_Color panel = at(300, 100);
    EXPECT_LT(panel.r + panel.g + panel.b, 200) << shot;
    const SDL_Color gallery = at(960, 60);
    EXPECT_GT(gallery.r, gallery.g + 40) << shot;
    EXPECT_EQ(labelText("ButtonPanel/GalleryButton/Label"), "Gallery");
    // The first visit's hint, faded in over the carousel.
    Tutorial* tutorial = menu->UI->GetState<UIState_Main_Main>()->tutorial.Get();
    ASSERT_NE(tutorial->ActiveTutorialObject(), nullptr);
    EXPECT_FLOAT_EQ(tutorial->ActiveTutorialObject()->alpha, 1);
    EXPECT_EQ(labelText("TutorialHints/Hint2/Text"), "Welcome! Tap a book to choose a chapter");
    const SDL_Color hint = at(1300, 705);
    EXPECT_GT(hint.r + hint.g + hint.b, 660) << "the cream card, " << shot;
}

TEST_F(MainScreenDrawingTest, TheGalleryCoversTheCornerButtonsWhichComeBackOnTheMainScreen) {
    newPlayer();
    MainMenu* menu = openMenuAndWait();
    ASSERT_NE(menu, nullptr);
    harness.StepFor(1.5);
    engine::GameObject* canvas = eng.FindObject("MenuCanvas");
    engine::GameObject* button = canvas ? canvas->Find(MainMenuScene::DailyRewardButtonName) : nullptr;
    ASSERT_NE(button, nullptr);
    // Inside the button's plate near its top-left corner, clear of its label and of the gallery's tabs;
    // even dimmed by a backdrop, its orange is far redder than blue.
    const engine::Rect plate = button->GetComponent<engine::RectTransform>()->WorldRect();
    auto orange = [&] {
        renderer->Draw(eng);
        SDL_RenderFlush(sdl);
        const SDL_Color c = at(plate.x + 8, plate.y + plate.height - 8);
        return c.r > c.b + 25;
    };
    EXPECT_TRUE(orange());

    menu->UI->GetState<UIState_Main_Main>()->GoToGallery();
    harness.StepFor(1.5);
    ASSERT_NE(dynamic_cast<UIState_Main_Gallery*>(menu->UI->ActiveState()), nullptr);
    EXPECT_FALSE(orange()) << "the daily reward's button shows through the gallery";

    menu->UI->GetState<UIState_Main_Gallery>()->GoToMain();
    harness.StepFor(1.5);
    EXPECT_TRUE(orange());
}

// The row opens on the latest chapter, scrolled past the completed one: that card is cut off at the
// frame's left edge instead of being drawn over the book's cover beside it.
TEST_F(MainScreenDrawingTest, TheChapterRowIsDrawnOnlyInsideItsFrame) {
    newPlayer();
    completeChapter(1, 1);
    MainMenu* menu = openMenuAndWait();
    ASSERT_NE(menu, nullptr);
    harness.StepFor(0.7);
    ASSERT_TRUE(press(MainMenuScene::BookButtonName(1)));
    harness.StepFor(2);
    renderer->Draw(eng);
    SDL_RenderFlush(sdl);
    const std::string shot = testing::TempDir() + "chapter_row_" + std::to_string(getpid()) + ".png";
    IMG_SavePNG(surface, shot.c_str());

    engine::GameObject* completed = eng.FindObject("bk1_ch1");
    ASSERT_NE(completed, nullptr);
    const engine::Rect card = completed->GetComponent<engine::RectTransform>()->WorldRect();
    const engine::Rect frame = menu->UI->ChapterListRect->WorldRect();
    ASSERT_LT(card.x + 20, frame.x) << "the row is scrolled past the completed chapter";
    ASSERT_GT(card.x + card.width - 20, frame.x);
    // The card's flat gold, sampled low on the card clear of its texts.
    auto gold = [&](float x) {
        const SDL_Color c = at(x, card.y + 30);
        return std::abs(c.r - 209) < 12 && std::abs(c.g - 163) < 12 && std::abs(c.b - 82) < 12;
    };
    EXPECT_TRUE(gold(frame.x + 10)) << shot;
    EXPECT_FALSE(gold(card.x + 10)) << shot;
}

}  // namespace
