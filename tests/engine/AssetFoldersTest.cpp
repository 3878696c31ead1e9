/*
 * Checks how assets are found by name without extension, over real files in a temporary folder and
 * archives built in memory. The search goes through the main folders, then the archives in the
 * order given, then the later folders, and the first hit wins. Folders and archives are set
 * through static calls, so they are shared state; a new Harness starts without folders.
 */
#include "engine/AssetFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/content/ArchiveWriter.h"

using namespace engine;

TEST(AssetFolders, FindsFilesByNameAndWarnsOnceForMissingOnes) {
    Harness h;
    // The process id keeps test processes that run side by side out of each other's files.
    auto root = std::filesystem::path(testing::TempDir()) / ("velorath_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bg");
    std::ofstream(root / "bg" / "park.png") << "png";
    std::ofstream(root / "chime.wav") << "wav";

    EXPECT_TRUE(AssetFolders::CheckPicture("nothing/set"));  // no folders: nothing is checked
    AssetFolders::SetRoots({root.string()});
    EXPECT_EQ(AssetFolders::FindPicture("bg/park"), (root / "bg" / "park.png").string());
    EXPECT_TRUE(AssetFolders::CheckSound("chime"));

    // Capturing starts after the successful lookups, so the count below covers only the failing
    // ones.
    LogCapture log;
    EXPECT_FALSE(AssetFolders::CheckPicture("bg/lake"));
    EXPECT_FALSE(AssetFolders::CheckPicture("bg/lake"));
    EXPECT_FALSE(
        AssetFolders::CheckSound("../" + root.filename().string() + "/chime"));  // never outside the folders
    EXPECT_FALSE(AssetFolders::CheckPicture("/etc/passwd"));
    // Four failed checks give three warnings: bg/lake is reported once although asked for twice,
    // and the two paths leading outside are reported once each.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "Missing picture 'bg/lake': no bg/lake.png in "));

    Harness next;  // a new run starts without folders
    EXPECT_TRUE(AssetFolders::Roots().empty());
}

TEST(AssetFolders, ArchivesAreSearchedAfterTheFolders) {
    Harness h;
    auto root = std::filesystem::path(testing::TempDir()) / ("velorath_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bg");
    // Opening the stream truncates, so a park.png left in this folder by an earlier test of the
    // same process is replaced.
    std::ofstream(root / "bg" / "park.png") << "from the folder";
    ArchiveWriter writer;
    writer.Add("bg/park.png", "from the chapter");
    writer.Add("sfx/chime.wav", "chime");
    std::string error;
    auto chapter = ContentArchive::FromBytes(*writer.Finish(error), "book/bk0_ch1", error);
    ArchiveWriter shared;
    // The same name as in the chapter archive but with other bytes, so the loaded content tells
    // which archive answered.
    shared.Add("sfx/chime.wav", "shared chime");
    shared.Add("bg/lake.png", "lake");
    auto common = ContentArchive::FromBytes(*shared.Finish(error), "shared/bg", error);
    ASSERT_TRUE(chapter && common) << error;

    AssetFolders::SetArchives({chapter, common});
    EXPECT_EQ(AssetFolders::LoadPicture("bg/lake")->bytes, "lake");
    EXPECT_EQ(AssetFolders::LoadSound("sfx/chime")->bytes, "chime");  // the chapter's own comes first
    // Set after the archives, yet searched before them: bg/park now comes from the folder although
    // the chapter archive holds one too.
    AssetFolders::SetRoots({root.string()});
    EXPECT_EQ(AssetFolders::LoadPicture("bg/park")->bytes, "from the folder");
    EXPECT_TRUE(AssetFolders::CheckSound("sfx/chime"));

    LogCapture log;
    EXPECT_FALSE(AssetFolders::CheckPicture("bg/none"));
    EXPECT_EQ(AssetFolders::LoadPicture("../bg/lake"), nullptr);
    // The warning lists the places in the order they were searched.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Missing picture 'bg/none': no bg/none.png in " +
                                                    root.string() +
                                                    ", archive 'book/bk0_ch1', archive 'shared/bg'"));
    // An unloaded archive holds nothing any more; what was taken from it stays.
    auto lake = AssetFolders::LoadPicture("bg/lake");
    // The picture loaded just before must keep its bytes alive by itself, since the archive drops
    // its own here.
    common->Unload();
    EXPECT_FALSE(AssetFolders::Has("bg/lake", {".png"}));
    EXPECT_EQ(lake->bytes, "lake");

    // The game's own art comes after the archives: the chapter's own picture wins over it.
    const auto game = root / "game";
    std::filesystem::create_directories(game / "sfx");
    std::ofstream(game / "sfx" / "chime.wav") << "the game's chime";
    std::ofstream(game / "sfx" / "tap.wav") << "tap";
    // Removes the main folder, which leaves the chapter archive and the later folder to compete
    // for sfx/chime.
    AssetFolders::SetRoots({});
    AssetFolders::SetLaterRoots({game.string()});
    EXPECT_EQ(AssetFolders::LoadSound("sfx/chime")->bytes, "chime");
    EXPECT_EQ(AssetFolders::LoadSound("sfx/tap")->bytes, "tap");
    EXPECT_TRUE(AssetFolders::CheckSound("sfx/tap"));
    // The game folder lies inside root, so this removes both.
    std::filesystem::remove_all(root);
}
