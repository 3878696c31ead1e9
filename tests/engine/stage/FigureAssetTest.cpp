/*
 * Parses figure descriptions from JSON text and from files, checking both the resulting data and
 * the wording of the errors. Good input yields an asset whose layers keep their file order, with
 * tracks resolved to layer indices and defaults filled in for omitted fields. Bad input yields no
 * asset and an error that gives the path to the offending field. Loading from disk goes through
 * the same checks and puts the file path in front of the message.
 */
#include "engine/stage/FigureAsset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/stage/FigureTestData.h"

namespace engine {
namespace {

// This kind may leave out layers and animations, whereas a skeleton figure without layers is
// rejected.
TEST(FigureAssetTest, ATestFigureNeedsOnlyItsNames) {
    std::string error;
    auto figure =
        FigureAsset::FromJson(R"({"id": "mira", "characterName": "Mira", "kind": "TestVNCharacter"})", error);
    ASSERT_TRUE(figure) << error;
    EXPECT_EQ(figure->id, "mira");
    EXPECT_EQ(figure->characterName, "Mira");
    EXPECT_EQ(figure->kind, FigureKind::Test);
    EXPECT_TRUE(figure->layers.empty());
    EXPECT_TRUE(figure->animations.empty());
    // The kind's name is spelt as in the JSON, so the value can be turned back into the text it
    // was read from.
    EXPECT_EQ(FigureAsset::KindName(figure->kind), "TestVNCharacter");
}

TEST(FigureAssetTest, ASkeletonFigureReadsLayersAnimationsAndSkins) {
    std::string error;
    auto figure = FigureAsset::FromJson(testdata::SkeletonFigureJson, error);
    ASSERT_TRUE(figure) << error;
    EXPECT_EQ(figure->kind, FigureKind::Skeleton);
    ASSERT_EQ(figure->layers.size(), 3u);
    // Parsing leaves the layers as the file lists them: hair comes first although its order of 2
    // is the highest. Sorting for drawing is not done here.
    EXPECT_EQ(figure->layers[0].name, "hair");
    EXPECT_EQ(figure->layers[0].order, 2);
    EXPECT_EQ(figure->layers[1].offset, Vec2(0, 1.5f));
    EXPECT_EQ(figure->layers[2].order, 0);  // order is optional

    const FigureAnimation* smile = figure->FindAnimation("smile");
    ASSERT_TRUE(smile);
    EXPECT_FLOAT_EQ(smile->duration, 2);
    EXPECT_TRUE(smile->loop);
    ASSERT_EQ(smile->tracks.size(), 1u);
    EXPECT_EQ(smile->tracks[0].layer, "body");
    // The index refers to the file's layer list, where the body is third, and not to its draw
    // order of 0.
    EXPECT_EQ(smile->tracks[0].layerIndex, 2u);
    const FigureKey& peak = smile->tracks[0].keys[1];
    EXPECT_EQ(peak.offset, Vec2(0, 0.1f));
    EXPECT_EQ(peak.scale, Vec2(1.02f, 1.02f));  // a single number scales both axes
    // A key that gives no alpha is fully opaque.
    EXPECT_FLOAT_EQ(smile->tracks[0].keys[0].alpha, 1);

    const FigureAnimation* angry = figure->FindAnimation("angry");
    ASSERT_TRUE(angry);
    EXPECT_FLOAT_EQ(angry->duration, 0.5f);  // the last key when no duration is given
    EXPECT_FALSE(angry->loop);
    // Names are case-sensitive, and a miss gives a null result.
    EXPECT_FALSE(figure->FindAnimation("Smile"));

    // This has to hold before the next line, since at() throws for a missing key.
    ASSERT_TRUE(figure->HasSkin("casual"));
    EXPECT_EQ(figure->skins.at("casual").at("body"), "mira/body_casual");
    EXPECT_EQ(figure->defaultSkin, "school");
    EXPECT_EQ(figure->defaultAnimation, "smile");
}

TEST(FigureAssetTest, ErrorsNameTheField) {
    const std::string layers = R"("layers": [{"name": "body", "sprite": "b"}])";
    // Wraps extra fields in an otherwise valid skeleton with a single layer called "body", so an
    // error can only stem from the added part. The comma is added just when there is something to
    // follow it, which keeps the JSON valid for an empty argument.
    auto skeleton = [&](const std::string& rest) {
        return R"({"id": "x", "characterName": "X", "kind": "SkeletonVNCharacter", )" + layers +
               (rest.empty() ? "" : ", " + rest) + "}";
    };
    struct Case {
        // The text is a std::string because many cases are assembled at run time. The error is a
        // fragment to look for, and an empty one means that parsing must succeed.
        std::string json;
        const char* error;
    };
    // Field paths join object keys with dots and give array positions in brackets, counted from 0.
    // For keys at times 1 and 0 the second breaks the order, so the path ends in "body[1].time".
    const Case cases[] = {
        {"{", "invalid JSON"},
        {R"({"characterName": "X", "kind": "TestVNCharacter"})", "id: missing"},
        {R"({"id": "", "characterName": "X", "kind": "TestVNCharacter"})", "id: must not be empty"},
        {R"({"id": "x", "characterName": 3, "kind": "TestVNCharacter"})", "characterName: expected a string"},
        {R"({"id": "x", "characterName": "X"})", "kind: missing"},
        {R"({"id": "x", "characterName": "X", "kind": "Puppet"})", "kind: expected"},
        {R"({"id": "x", "characterName": "X", "kind": "SkeletonVNCharacter"})", "layers: missing"},
        {R"({"id": "x", "characterName": "X", "kind": "SkeletonVNCharacter", "layers": [{"name": "a"}]})",
         "layers[0].sprite: missing"},
        {R"({"id": "x", "characterName": "X", "kind": "SkeletonVNCharacter",
             "layers": [{"name": "a", "sprite": "s"}, {"name": "a", "sprite": "t"}]})",
         "layers[1].name: duplicate layer 'a'"},
        {skeleton(R"("x": 0, "layers2": [])"), ""},  // unknown fields are ignored
        {R"({"id": "x", "characterName": "X", "kind": "SkeletonVNCharacter",
             "layers": [{"name": "a", "sprite": "s", "offset": [1]}]})",
         "layers[0].offset: expected an array of 2 numbers"},
        {skeleton(R"("animations": {"smile": {"tracks": {"hat": [{"time": 0}]}}})"),
         "animations.smile.tracks.hat: unknown layer 'hat'"},
        {skeleton(R"("animations": {"smile": {"tracks": {"body": []}}})"),
         "animations.smile.tracks.body: expected a non-empty array"},
        {skeleton(R"("animations": {"smile": {"tracks": {"body": [{"time": 1}, {"time": 0}]}}})"),
         "animations.smile.tracks.body[1].time: keys must be in time order"},
        {skeleton(R"("animations": {"smile": {"tracks": {"body": [{"time": 0, "alpha": 2}]}}})"),
         "animations.smile.tracks.body[0].alpha: must be between 0 and 1"},
        {skeleton(R"("animations": {"smile": {"tracks": {"body": [{"time": 0, "scale": "big"}]}}})"),
         "animations.smile.tracks.body[0].scale: expected a number or an array of 2 numbers"},
        {skeleton(R"("animations": {"smile": {"duration": -1, "tracks": {}}})"),
         "animations.smile.duration: must not be negative"},
        {skeleton(R"("skins": {"casual": {"hat": "h"}})"), "skins.casual.hat: unknown layer 'hat'"},
        {skeleton(R"("skins": {"casual": {"body": 1}})"), "skins.casual.body: expected a sprite name"},
        {skeleton(R"("defaultSkin": "casual")"), "defaultSkin: unknown skin 'casual'"},
        {skeleton(R"("defaultAnimation": "smile")"), "defaultAnimation: unknown animation 'smile'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh string for each case keeps one case's message from satisfying the next.
        std::string error;
        auto figure = FigureAsset::FromJson(c.json, error);
        // This case has to be split off: an empty fragment is found in any string, so the search
        // below would prove nothing.
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(figure) << error;
            continue;
        }
        EXPECT_FALSE(figure);
        // A substring match leaves the parser free to add detail, such as the accepted kinds after
        // "expected".
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(FigureAssetTest, LoadingAFileNamesThePathInItsErrors) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    fs::path dir = fs::path(::testing::TempDir()) / ("figure_asset_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary that is destroyed at the end of its statement, so the text is
    // flushed and the file closed before the path is returned for loading.
    auto write = [&](const char* name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    };
    std::string error;
    auto good = FigureAsset::LoadFigureFile(write("mira.figure.json", testdata::SkeletonFigureJson), error);
    ASSERT_TRUE(good) << error;
    EXPECT_EQ(good->id, "mira");

    std::string bad = write("bad.figure.json", R"({"id": "x", "characterName": "X", "kind": "?"})");
    EXPECT_FALSE(FigureAsset::LoadFigureFile(bad, error));
    // Searching backwards from position 0 can match only at the very start, so this means "begins
    // with": the path comes first, then the field error.
    EXPECT_EQ(error.rfind(bad + ": kind: expected", 0), 0u) << error;

    std::string missing = (dir / "missing.figure.json").string();
    EXPECT_FALSE(FigureAsset::LoadFigureFile(missing, error));
    // The string still held the previous failure's message, so exact equality also shows that an
    // error replaces the old text and is not appended to it.
    EXPECT_EQ(error, missing + ": cannot be opened");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
