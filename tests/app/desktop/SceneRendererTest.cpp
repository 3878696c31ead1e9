/*
 * Checks the pixels that desktop::SceneRenderer produces for small scenes whose geometry and
 * colours are known. A test builds objects in the harness's engine, in some cases writes PNG files
 * to a temporary folder and points the static asset roots at it, then calls draw() and compares
 * points of the surface with colours worked out by hand. Expected positions come from scaling the
 * 1920 x 1080 canvas, or the camera's 19.2 x 10.8 view, to the window. The scene lives apart from
 * the surface and its renderer, so open() can change the window size without rebuilding it. A
 * LogCapture has to exist before the draw whose warnings it counts.
 */
#include "app/desktop/SceneRenderer.h"

#include <gtest/gtest.h>

#include <cstring>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/AssetFolders.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/stage/Camera.h"
#include "engine/stage/FigureAnimator.h"
#include "engine/stage/SpriteRenderer.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"

using engine::Color;
using engine::Rect;

namespace {

// Draws into a plain surface through SDL's software renderer: no window and no display needed, and
// the pixels are exact.
class SceneRendererTest : public ::testing::Test {
protected:
    // One fifth of the canvas in both directions, so there are no bars and canvas point (960, 540)
    // lands on pixel (192, 108).
    void SetUp() override { open(384, 216); }
    void TearDown() override { close(); }

    // Tests call this again for another size, so it first releases what SetUp opened.
    void open(int w, int h) {
        close();
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(sdl, nullptr) << SDL_GetError();
        renderer = std::make_unique<desktop::SceneRenderer>(sdl);
    }
    // Goes from user to used: the scene renderer holds the SDL renderer, which draws into the
    // surface. Clearing the pointers lets this run twice, or before anything was opened.
    void close() {
        renderer.reset();
        if (sdl)
            SDL_DestroyRenderer(sdl);
        if (surface)
            SDL_FreeSurface(surface);
        sdl = nullptr;
        surface = nullptr;
    }
    void draw() {
        renderer->Draw(harness.engine());
        // SDL may queue draw calls. The tests read the surface's memory directly, so the queue has
        // to be carried out first.
        SDL_RenderFlush(sdl);
    }
    // The pixel at (x, y) from the top-left corner, as 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const {
        // The pitch counts bytes, so the row is found with a byte pointer before the cast to
        // 32-bit pixels.
        auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffffu;
    }
    // Makes the canvas on first use. A test that needs its own parent objects assigns the canvas
    // member beforehand, and this then reuses it. The rectangle is in canvas units with y up from
    // the lower-left corner.
    engine::Image* image(Rect rect, Color color, engine::GameObject* parent = nullptr) {
        if (!canvas)
            canvas = engine::CreateCanvas(harness.engine(), "Canvas");
        engine::Image* made = engine::CreateImage(harness.engine(), "Image", parent ? parent : canvas, rect);
        made->color = color;
        return made;
    }

    // A 4 x 4 picture, white on its left half and blue on its right, in a fresh asset folder.
    void addHalvesPicture(const std::string& name) {
        // The process id keeps test processes that run side by side out of each other's files.
        const std::filesystem::path folder =
            std::filesystem::path(testing::TempDir()) / ("renderer_pictures_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        // Four 4-byte pixels make a 16-byte row without padding, so one index can run through the
        // whole picture. Columns 0 and 1 become white, 2 and 3 blue.
        for (int i = 0; i < 16; ++i)
            static_cast<std::uint32_t*>(picture->pixels)[i] = i % 4 < 2 ? 0xffffffffu : 0xff0000ffu;
        ASSERT_EQ(IMG_SavePNG(picture, (folder / (name + ".png")).string().c_str()), 0);
        SDL_FreeSurface(picture);
        engine::AssetFolders::SetRoots({folder.string()});
    }
    engine::Camera* mainCamera() {
        engine::GameObject* eye = harness.engine().CreateObject("Camera");
        eye->transform.localPosition = {0, 0, -10};
        auto* camera = eye->AddComponent<engine::Camera>();
        camera->isMain = true;
        return camera;
    }

    engine::Harness harness;
    // Filled by image() or by the test itself; the fixture does not delete it.
    engine::GameObject* canvas = nullptr;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<desktop::SceneRenderer> renderer;
};

TEST_F(SceneRendererTest, CanvasIsFittedIntoTheWindowWithBars) {
    open(400, 300);  // 16:9 at 400 wide is 225 high: bars of 37.5 above and below
    image({0, 0, 1920, 1080}, {1, 0, 0, 1});
    // Added after the red image and expected on top of it, so this also checks that later siblings
    // cover earlier ones.
    image({0, 0, 960, 540}, {0, 0, 1, 1});  // the lower-left quarter
    engine::LogCapture log;
    draw();
    EXPECT_EQ(pixel(200, 10), 0x000000u);
    EXPECT_EQ(pixel(200, 290), 0x000000u);
    // The canvas covers rows 37.5 to 262.5 with its middle at 150. Row 60 is therefore in the
    // upper half and row 250 in the lower, which shows that canvas y points up.
    EXPECT_EQ(pixel(300, 60), 0xff0000u);
    EXPECT_EQ(pixel(100, 250), 0x0000ffu);
    EXPECT_EQ(pixel(300, 250), 0xff0000u);
    // Images without a sprite are flat rectangles and ask for no file.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);
}

TEST_F(SceneRendererTest, FadeGroupAlphaAndImageAlphaMultiply) {
    engine::GameObject* group = engine::CreateUIObject(harness.engine(), "Group", nullptr);
    // Stored in the fixture's member so that image() does not create a second canvas.
    canvas = engine::CreateCanvas(harness.engine(), "Canvas");
    group->SetParent(canvas);
    group->GetComponent<engine::RectTransform>()->StretchToParent();
    group->AddComponent<engine::FadeGroup>()->alpha = 0.5f;
    image({0, 0, 1920, 1080}, {1, 1, 1, 1}, group);
    draw();
    // White at 0.5 over black gives 127.5; the tolerance leaves room for rounding in the blend.
    EXPECT_NEAR(static_cast<int>(pixel(192, 108) & 0xff), 128, 2);

    group->GetComponent<engine::FadeGroup>()->alpha = 0;
    draw();
    EXPECT_EQ(pixel(192, 108), 0x000000u);
}

TEST_F(SceneRendererTest, FillAmountShowsPartOfTheImage) {
    engine::Image* bar = image({0, 0, 1920, 1080}, {0, 1, 0, 1});
    bar->fillMethod = engine::FillMethod::Horizontal;
    // A quarter of 384 is 96 pixels from the left, so x = 40 is filled and x = 150 is not. The
    // vertical fill below takes the bottom 54 rows, from 162 down: row 200 is inside, row 100
    // outside.
    bar->SetFillAmount(0.25f);
    draw();
    EXPECT_EQ(pixel(40, 108), 0x00ff00u);
    EXPECT_EQ(pixel(150, 108), 0x000000u);

    bar->fillMethod = engine::FillMethod::Vertical;
    draw();
    EXPECT_EQ(pixel(192, 200), 0x00ff00u);
    EXPECT_EQ(pixel(192, 100), 0x000000u);

    // A quarter of a radial fill from the top, clockwise: the upper-right quarter.
    bar->fillMethod = engine::FillMethod::Radial360;
    draw();
    EXPECT_EQ(pixel(300, 40), 0x00ff00u);
    EXPECT_EQ(pixel(80, 40), 0x000000u);
    EXPECT_EQ(pixel(300, 180), 0x000000u);
    // Three quarters clockwise from the top add the lower-right and lower-left quarters and leave
    // the upper-left one empty.
    bar->SetFillAmount(0.75f);
    draw();
    EXPECT_EQ(pixel(300, 180), 0x00ff00u);
    EXPECT_EQ(pixel(80, 180), 0x00ff00u);
    EXPECT_EQ(pixel(80, 40), 0x000000u);
}

TEST_F(SceneRendererTest, MissingPictureIsAFlatRectangleAndOneWarning) {
    engine::AssetFolders::SetRoots({testing::TempDir()});
    engine::Image* missing = image({0, 0, 1920, 1080}, {1, 1, 0, 1});
    missing->sprite = "no_such_picture";
    engine::LogCapture log;
    draw();
    // The second draw shows that a failed lookup is remembered: a running game would otherwise log
    // the same warning every frame.
    draw();
    EXPECT_EQ(pixel(192, 108), 0xffff00u);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, "no_such_picture"));
}

TEST_F(SceneRendererTest, DamagedPicturesAreFlatRectanglesWithOneWarningEach) {
    addHalvesPicture("halves");
    const std::filesystem::path folder = engine::AssetFolders::Roots().front();
    std::ifstream in(folder / "halves.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 60u);
    // The IHDR chunk's data starts at 16 and its checksum covers its name and data, 12 to 29.
    auto withHeader = [&](std::uint32_t width, std::uint32_t height, char depth) {
        // PNG stores numbers with the high byte first. A height of 4000 is 0x0FA0, so bytes 22 and
        // 23 become 0x0F and 0xA0.
        std::string bytes = png;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<char>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<char>(height >> (24 - 8 * i));
        }
        bytes[24] = depth;
        // The checksum is computed again so that the altered header passes that test and the false
        // size or depth itself reaches the decoder.
        std::uint32_t crc = 0xffffffffu;
        for (std::size_t i = 12; i < 29; ++i) {
            crc ^= static_cast<unsigned char>(bytes[i]);
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
        return bytes;
    };
    std::string flipped = png;
    // Byte 41 is 33 bytes of signature and IHDR plus the next chunk's 4-byte length and 4-byte
    // name, so the damage starts in that chunk's data. The bound spares the 12-byte end chunk.
    for (std::size_t i = 41; i + 12 < flipped.size(); i += 3)
        flipped[i] = static_cast<char>(~flipped[i]);
    std::string wrongCrc = png;
    // Changes the low byte of the width from 4 to 64 and leaves the old checksum in place.
    wrongCrc[16 + 3] = 64;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"header_only", png.substr(0, 33)},
        {"half", png.substr(0, png.size() / 2)},
        {"flipped", flipped},
        {"claims_more_rows", withHeader(4, 4000, 8)},
        {"claims_8192", withHeader(8192, 8192, 8)},
        {"bad_depth", withHeader(4, 4, 3)},
        {"wrong_crc", wrongCrc},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases)
        std::ofstream(folder / (name + ".png"), std::ios::binary) << bytes;
    for (const auto& [name, bytes] : cases) {
        // A new capture for each case keeps the counts separate.
        engine::LogCapture log;
        engine::Image* picture = image({0, 0, 1920, 1080}, {1, 1, 0, 1});
        picture->sprite = name;
        draw();
        draw();
        EXPECT_EQ(pixel(192, 108), 0xffff00u) << name;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1) << name;
        EXPECT_TRUE(log.ContainsSubstring(engine::LogLevel::Warning, name + ".png")) << name;
        // A yellow picture left over from one case would hide a later case that draws nothing.
        harness.engine().Destroy(picture->gameObject());
        harness.Step();
    }
}

TEST_F(SceneRendererTest, PicturesComeFromTheAssetFoldersTintedByTheImageColour) {
    addHalvesPicture("halves");
    engine::Image* halves = image({0, 0, 1920, 1080}, {1, 0, 1, 1});
    halves->sprite = "halves";
    draw();
    // The tint multiplies channel by channel: white times (1, 0, 1) is magenta, while blue keeps
    // its value. Each source column is 96 pixels wide here, so both points lie well inside an
    // outer column.
    EXPECT_EQ(pixel(20, 108), 0xff00ffu);
    EXPECT_EQ(pixel(364, 108), 0x0000ffu);
}

TEST_F(SceneRendererTest, LabelDrawsOnlyItsVisibleCharactersAndRasterisesEachGlyphOnce) {
    canvas = engine::CreateCanvas(harness.engine(), "Canvas");
    engine::GameObject* text = engine::CreateUIObjectAt(harness.engine(), "Text", canvas, {0, 0, 1920, 1080});
    auto* label = text->AddComponent<engine::RichTextLabel>();
    // 200 canvas units are 40 pixels in this window, so the first line fits into the 60 rows
    // scanned below.
    label->SetFontSize(200);
    label->SetText("<color=#ff0000>HH</color><b>HH</b>");
    label->SetMaxVisibleCharacters(2);
    draw();

    // Reddish ink in the first two characters only, in the top-left of the window.
    auto inkIn = [&](int x0, int x1) {
        int count = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = x0; x < x1; ++x)
                count += pixel(x, y) != 0 ? 1 : 0;
        return count;
    };
    // Columns 75 to 90 are left out as a gap between the visible pair and the hidden one.
    const int firstTwo = inkIn(0, 75);
    EXPECT_GT(firstTwo, 50);
    EXPECT_EQ(inkIn(90, 200), 0);
    // Smoothed glyph edges may be a darker red, so the check asks for no green or blue instead of
    // an exact colour.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 75; ++x)
            ASSERT_EQ(pixel(x, y) & 0x00ffffu, 0u) << "not red at " << x << "," << y;

    label->SetMaxVisibleCharacters(engine::RichTextLabel::NoVisibleLimit);
    draw();
    EXPECT_GT(inkIn(90, 200), 50);
    const std::size_t glyphs = renderer->Glyphs().GlyphCount();
    EXPECT_EQ(glyphs, 2u);  // H regular and H bold
    draw();
    EXPECT_EQ(renderer->Glyphs().GlyphCount(), glyphs);
}

TEST_F(SceneRendererTest, StageDrawsThroughTheMainCameraBySortingOrderUnderTheCanvas) {
    engine::Camera* camera = mainCamera();
    engine::GameObject* eye = camera->gameObject();
    camera->backgroundColor = {0, 0, 1, 1};
    // The default view is 19.2 x 10.8 units: this covers the right half of the stage.
    engine::GameObject* front = harness.engine().CreateObject("Front");
    // Centred at 4.8 and 9.6 wide, it spans 0 to 9.6. It is created before Back, so only the
    // sorting order can put it on top.
    front->transform.localPosition = {4.8f, 0, 0};
    auto* frontSprite = front->AddComponent<engine::SpriteRenderer>();
    frontSprite->sprite = "front";
    frontSprite->size = {9.6f, 10.8f};
    frontSprite->color = {1, 0, 0, 1};
    frontSprite->sortingOrder = 1;
    engine::GameObject* back = harness.engine().CreateObject("Back");
    auto* backSprite = back->AddComponent<engine::SpriteRenderer>();
    backSprite->sprite = "back";
    backSprite->size = {19.2f, 10.8f};
    backSprite->color = {0, 1, 0, 1};
    image({0, 0, 960, 540}, {1, 1, 1, 1});  // the canvas, on top, in the lower-left quarter
    engine::LogCapture log;

    open(400, 300);
    draw();
    EXPECT_EQ(pixel(200, 10), 0x000000u);   // the bar
    EXPECT_EQ(pixel(100, 60), 0x00ff00u);   // back, left half
    EXPECT_EQ(pixel(300, 60), 0xff0000u);   // front above it, right half
    EXPECT_EQ(pixel(100, 250), 0xffffffu);  // the canvas above the stage

    // Moving the camera right by a quarter of its view moves everything left on screen.
    eye->transform.localPosition = {4.8f, 0, -10};
    // The view now spans -4.8 to 14.4 at about 20.8 pixels a unit. Back covers -4.8 to 4.8, pixels
    // 0 to 200; Front covers 0 to 9.6, pixels 100 to 300, and hides the overlap; the background
    // shows from 300 on.
    backSprite->size = {9.6f, 10.8f};
    draw();
    EXPECT_EQ(pixel(20, 60), 0x00ff00u);
    EXPECT_EQ(pixel(150, 60), 0xff0000u);
    EXPECT_EQ(pixel(350, 60), 0x0000ffu);  // the camera's background where nothing is
}

TEST_F(SceneRendererTest, FigureLayersArePlacedByOffsetAndPictureSizeScaledWithTheirObject) {
    addHalvesPicture("figure_body");
    mainCamera()->backgroundColor = {0, 0, 0, 1};
    auto figure = std::make_shared<engine::FigureAsset>();
    figure->id = "test";
    figure->kind = engine::FigureKind::Skeleton;
    // 4 x 4 pixels are 0.04 x 0.04 units; at the object's scale a quarter of the stage, right of centre.
    figure->layers.push_back({"body", "figure_body", {0.02f, 0.02f}, 0});
    engine::GameObject* character = harness.engine().CreateObject("Character");
    // The scale applies to offset and size alike: 0.04 becomes 9.6 x 5.4 units and 0.02 becomes
    // (4.8, 2.7). The picture fills the upper-right quarter, pixels 192 to 384 across and 0 to 108
    // down, with white turning to blue at 288.
    character->transform.localScale = {240, 135, 1};
    character->AddComponent<engine::FigureAnimator>()->SetFigure(figure);
    draw();
    EXPECT_EQ(pixel(192 + 20, 54), 0xffffffu);  // the picture's white half
    EXPECT_EQ(pixel(384 - 20, 54), 0x0000ffu);  // its blue half
    EXPECT_EQ(pixel(192 - 20, 54), 0x000000u);
    EXPECT_EQ(pixel(192 + 20, 162), 0x000000u);
}

}  // namespace

TEST_F(SceneRendererTest, LargePalettePictureReachingPastTheWindowDraws) {
    // Small PNG files are often palette pictures; drawn larger than the window they once crashed the
    // software renderer.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("renderer_palette_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color palette[2] = {{200, 100, 50, 255}, {20, 40, 200, 255}};
    SDL_SetPaletteColors(picture->format->palette, palette, 0, 2);
    // Each byte is a palette index: the upper 540 rows use entry 1, the lower ones entry 0. Rows
    // are addressed through the pitch, which may exceed the width.
    for (int y = 0; y < 1080; ++y)
        std::memset(static_cast<std::uint8_t*>(picture->pixels) + y * picture->pitch, y < 540 ? 1 : 0, 1920);
    ASSERT_EQ(IMG_SavePNG(picture, (folder / "backdrop.png").string().c_str()), 0);
    SDL_FreeSurface(picture);
    engine::AssetFolders::SetRoots({folder.string()});

    open(400, 225);
    mainCamera();
    auto* backdrop = harness.engine().CreateObject("Backdrop")->AddComponent<engine::SpriteRenderer>();
    backdrop->sprite = "backdrop";
    // 1.2 times the view is 480 x 270 pixels in a 400 x 225 window, so the picture passes the left
    // and right edges by 40 pixels and the top and bottom by 22.5.
    backdrop->size = {19.2f * 1.2f, 10.8f * 1.2f};
    draw();
    EXPECT_EQ(pixel(200, 20), 0x1428c8u);  // the picture's upper half at the top of the window
    EXPECT_EQ(pixel(200, 200), 0xc86432u);
    std::filesystem::remove_all(folder);
}
