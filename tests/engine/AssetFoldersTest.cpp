#include "engine/AssetFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Harness.h"
#include "engine/Log.h"

using namespace engine;

TEST(AssetFolders, FindsFilesByNameAndWarnsOnceForMissingOnes) {
    Harness h;
    auto root = std::filesystem::path(testing::TempDir()) / ("velorath_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bg");
    std::ofstream(root / "bg" / "park.png") << "png";
    std::ofstream(root / "chime.wav") << "wav";

    EXPECT_TRUE(AssetFolders::CheckPicture("nothing/set"));  // no folders: nothing is checked
    AssetFolders::SetRoots({root.string()});
    EXPECT_EQ(AssetFolders::FindPicture("bg/park"), (root / "bg" / "park.png").string());
    EXPECT_TRUE(AssetFolders::CheckSound("chime"));

    LogCapture log;
    EXPECT_FALSE(AssetFolders::CheckPicture("bg/lake"));
    EXPECT_FALSE(AssetFolders::CheckPicture("bg/lake"));
    EXPECT_FALSE(
        AssetFolders::CheckSound("../" + root.filename().string() + "/chime"));  // never outside the folders
    EXPECT_FALSE(AssetFolders::CheckPicture("/etc/passwd"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Missing picture 'bg/lake': no bg/lake.png in "));

    Harness next;  // a new run starts without folders
    EXPECT_TRUE(AssetFolders::Roots().empty());
}
