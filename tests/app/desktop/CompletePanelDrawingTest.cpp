// The chapter-complete panel drawn over the demo chapter by the desktop renderer: its title, its reward
// lines one under the other, and Continue.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "app/StoryLaunch.h"
#include "app/desktop/SceneRenderer.h"
#include "engine/AssetFolders.h"
#include "engine/GameObject.h"
#include "engine/Harness.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "game/stage/CompleteChapterRewardItem.h"
#include "game/stage/CompleteChapterRewardList.h"
#include "game/story/ChapterCompletePanel.h"
#include "scenes/StoryScene.h"

namespace {

class CompletePanelDrawingTest : public ::testing::Test {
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
        engine::AssetFolders::SetRoots({launch.Folder(), std::string(VELORATH_SOURCE_DIR) + "/content"});
        launch.PrepareGame(eng);
        story = StoryScene::Build(eng, launch.Folder());
        launch.BeginPlayback(*story.dialogueSystem, options);
        harness.StepFor(1);
    }
    void TearDown() override {
        renderer.reset();
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
    }
    int brightness(int x, int y) const {
        auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        const std::uint32_t p = reinterpret_cast<const std::uint32_t*>(row)[x];
        return static_cast<int>(((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff));
    }
    // Window rows of a canvas rectangle (1920 x 1080, y up) at this size.
    static std::pair<int, int> rowsOf(const engine::Rect& r) {
        return {static_cast<int>((1080 - r.y - r.height) * kHeight / 1080),
                static_cast<int>((1080 - r.y) * kHeight / 1080)};
    }
    // Pixels of white ink in these rows, across the window.
    int inkInRows(int top, int bottom) const {
        int ink = 0;
        for (int y = std::max(0, top); y < std::min(kHeight, bottom); ++y)
            for (int x = 0; x < kWidth; ++x)
                ink += brightness(x, y) > 600 ? 1 : 0;
        return ink;
    }

    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    StoryLaunch launch;
    StoryScene story;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<desktop::SceneRenderer> renderer;
};

TEST_F(CompletePanelDrawingTest, EachRewardLineStaysOnOneLineInItsOwnRow) {
    // Two rewards like those that end the demo book's first chapter; the second names a CG at length.
    story.rewardList->AddReward("Maren will remember that.");
    story.rewardList->AddReward("A new memory for the gallery: Lanterns over Lanternreach");
    story.completePanel->gameObject()->SetActive(true);
    harness.StepFor(2);
    renderer->Draw(eng);
    SDL_RenderFlush(sdl);

    const auto& items = story.rewardList->ActiveItems();
    ASSERT_EQ(items.size(), 2u);
    std::vector<engine::Rect> boxes;
    for (const auto& handle : items) {
        CompleteChapterRewardItem* item = handle.Get();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label->LineCount(), 1) << item->label->Text();
        boxes.push_back(item->gameObject()->GetComponent<engine::RectTransform>()->WorldRect());
    }
    // Made last reward first: the second line's box is the lower one.
    ASSERT_LT(boxes[0].y, boxes[1].y);
    const auto [secondTop, secondBottom] = rowsOf(boxes[0]);
    const auto [firstTop, firstBottom] = rowsOf(boxes[1]);
    EXPECT_GT(inkInRows(firstTop, firstBottom), 200);
    EXPECT_GT(inkInRows(secondTop, secondBottom), 200);
    // Nothing spills under the last line, where a wrapped second row would fall.
    EXPECT_EQ(inkInRows(secondBottom + 1, secondBottom + 30), 0);
    EXPECT_TRUE(story.completePanel->CanBePressed());
}

}  // namespace
