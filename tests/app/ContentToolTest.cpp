/*
 * Runs the bundle and lint commands in process on small source trees and checks their exit status,
 * their messages and the archives they write. The fixture lays down a tree that packs with a
 * single warning; a test then overwrites or adds files and runs a command again. Files stay in
 * place between the steps of a test, so later expectations build on earlier writes. The messages
 * are matched as parts of the error stream, down to row, command and column, so changes to the
 * fixture's JSON text can shift them.
 */
#include "app/ContentTool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/AssetBundleManifest.h"
#include "engine/content/ContentArchive.h"

namespace fs = std::filesystem;

namespace {

// The tests expect status 0 for a run that finishes, even with warnings, 1 when errors are found
// in the content, and 2 for arguments or a path the command cannot work with.
struct ToolResult {
    int status;
    std::string out;
    std::string err;
};

// The streams are local to the call, so a result holds the text of its own run only, and a test
// can search it without matching messages of an earlier run.
ToolResult bundle(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = BundleCommand(args, out, err);
    return {status, out.str(), err.str()};
}

ToolResult lint(const std::string& path) {
    std::ostringstream out, err;
    const int status = LintCommand({path}, out, err);
    return {status, out.str(), err.str()};
}

// Reads in binary so that packed archives can be compared and hashed byte for byte. A file that
// cannot be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A row with a background, a sound and a line end; `extra` goes into the row's commands.
std::string row(int id, const std::string& image, const std::string& extra = "", int next = -1) {
    // The background is command 0 and the sound command 1, so `extra` becomes command 2 and the
    // line end follows it; without `extra` the line end itself is command 2. `extra` must start
    // with a comma, since it is pasted straight after the sound. Expected messages count on these
    // positions and on the exact spacing.
    return R"({"ID": )" + std::to_string(id) +
           R"(, "commands": [{"type": "ChangeBackgroundImageCommand", "image": ")" + image +
           R"("}, {"type": "SFXOneshotCommand", "sfxClip": "sfx/chime"})" + extra +
           R"(, {"type": "LineEndCommand", "nextDesID": )" + std::to_string(next) + "}]}";
}

// A chapter that depends on a shared archive of art and sound.
class ContentTool : public testing::Test {
protected:
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders. `src` and `out` are built from this member, so it must stay declared before them.
    fs::path root =
        fs::path(testing::TempDir()) / ("velorath_tool_" + std::to_string(::getpid()) + "_" +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::path src = root / "src";
    fs::path out = root / "out";

    void SetUp() override {
        // Clears what an earlier run with the same process id may have left. `out` is not created
        // here, which lets tests take its absence as proof that nothing was written.
        fs::remove_all(root);
        write("book/bk1_ch1/depends.json", R"(["shared/art"])");
        writeChapter({row(10, "bg/park"), row(20, "bg/park")});
        write("shared/art/depends.json", "[]");
        write("shared/art/bg/park.png", "park");
        write("shared/art/sfx/chime.wav", "chime");
        // Not an asset, so it costs one warning in each run over the tree; the checks for "0
        // errors, 1 warning" count on it.
        write("shared/art/README.md", "notes");
    }
    void TearDown() override { fs::remove_all(root); }

    void write(const std::string& path, const std::string& text) {
        // Makes the missing folders first, because opening a stream does not create them. An
        // existing file is replaced, and the temporary stream closes at the end of its statement,
        // so the command run next sees the whole text.
        fs::create_directories((src / path).parent_path());
        std::ofstream(src / path, std::ios::binary) << text;
    }
    // Replaces the whole chapter script. Commas go between the strings of `rows`, not inside them,
    // so a caller can pass two rows in one string to get JSON without its comma.
    void writeChapter(const std::vector<std::string>& rows) {
        std::string json = R"({"id": "bk1_ch1", "commandBlocks": [)";
        for (std::size_t i = 0; i < rows.size(); ++i)
            json += (i ? ", " : "") + rows[i];
        write("book/bk1_ch1/bk1_ch1.json", json + "]}");
    }
    // The result lands in out/Android/1.0.0, where the manifest is itself an archive named after
    // the version: out/Android/1.0.0/1.0.0.
    ToolResult pack() {
        return bundle({src.string(), out.string(), "--platform", "Android", "--version", "1.0.0"});
    }
};

}  // namespace

TEST_F(ContentTool, PacksTheSameBytesEveryTimeWithAManifestOfHashesAndDependencies) {
    ToolResult first = pack();
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("README.md: warning: not an asset"), std::string::npos) << first.err;
    const fs::path packed = out / "Android" / "1.0.0";
    const std::string chapter = readAll(packed / "book" / "bk1_ch1");
    const std::string art = readAll(packed / "shared" / "art");
    // The second run packs over the first one's output, so the bytes read before it must be kept
    // in strings for the comparison.
    ASSERT_EQ(pack().status, 0);
    EXPECT_EQ(readAll(packed / "book" / "bk1_ch1"), chapter);
    EXPECT_EQ(readAll(packed / "shared" / "art"), art);

    std::string error;
    auto archive = engine::ContentArchive::FromFile((packed / "1.0.0").string(), "1.0.0", error);
    ASSERT_TRUE(archive) << error;
    auto manifest = engine::AssetBundleManifest::FromArchive(*archive, error);
    ASSERT_TRUE(manifest) << error;
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"book/bk1_ch1", "shared/art"}));
    EXPECT_EQ(manifest->GetAllDependencies("book/bk1_ch1"), (std::vector<std::string>{"shared/art"}));
    // The manifest's hash is taken over the whole packed file, so it can be recomputed from the
    // bytes on disk.
    EXPECT_EQ(manifest->GetAssetBundleHash("book/bk1_ch1"), engine::Hash128::Of(chapter));
    EXPECT_EQ(manifest->GetAssetBundleHash("shared/art"), engine::Hash128::Of(art));
    auto shared = engine::ContentArchive::FromBytes(art, "shared/art", error);
    ASSERT_TRUE(shared);
    // Entries are named relative to the archive's folder, and neither depends.json nor the README
    // is packed.
    EXPECT_EQ(shared->EntryNames(), (std::vector<std::string>{"bg/park.png", "sfx/chime.wav"}));
}

TEST_F(ContentTool, DependenciesComeInLoadOrderAndCyclesStopTheBuild) {
    write("shared/art/depends.json", R"(["shared/ui"])");
    // This archive has no depends.json, and the tree still packs: a missing list means no
    // dependencies.
    write("shared/ui/frame.png", "frame");
    ASSERT_EQ(pack().status, 0);
    std::string error;
    auto archive = engine::ContentArchive::FromFile((out / "Android/1.0.0/1.0.0").string(), "1.0.0", error);
    auto manifest = engine::AssetBundleManifest::FromArchive(*archive, error);
    // The chapter names only shared/art, but the list also takes in what shared/art needs and puts
    // it first, so loading from front to back meets each archive after its own dependencies.
    EXPECT_EQ(manifest->GetAllDependencies("book/bk1_ch1"),
              (std::vector<std::string>{"shared/ui", "shared/art"}));

    write("shared/ui/depends.json", R"(["book/bk1_ch1"])");
    // The successful run above wrote this folder; it has to go, or the check that the failed run
    // leaves no output could not hold.
    fs::remove_all(out);
    ToolResult cycle = pack();
    EXPECT_EQ(cycle.status, 1);
    EXPECT_NE(
        cycle.err.find("error: dependency cycle: book/bk1_ch1 -> shared/art -> shared/ui -> book/bk1_ch1"),
        std::string::npos)
        << cycle.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(ContentTool, ErrorsNameTheFileRowAndCommandAndStopTheBuild) {
    const std::string file = (src / "book/bk1_ch1/bk1_ch1.json").string();
    struct Case {
        std::vector<std::string> rows;
        std::string error;
    };
    // Columns count from 1 and point at the offending value. The chapter's opening text takes 36
    // characters, so the first row starts at column 37; its background's image value follows 74
    // characters later, at 111. A plain row 10 is 186 characters long and ends at 222, so after a
    // comma and a space the second row starts at 225 and its ID value is at 232. With only a space
    // between the rows, the second brace is at 224.
    for (const Case& c : std::vector<Case>{
             {{row(10, "bg/lake")},
              file + ":1:111: error: row 10, command 0 (ChangeBackgroundImageCommand): field \"image\" names "
                     "the "
                     "picture 'bg/lake', which is not in the archive 'book/bk1_ch1' or its dependencies"},
             {{row(10, "bg/park", R"(, {"type": "FadeToPinkCommand"})")},
              file + ":1:187: error: row 10, command 2: field \"type\" names no command kind: "
                     "\"FadeToPinkCommand\""},
             {{row(10, "bg/park"), row(10, "bg/park")},
              file + ":1:232: error: row 10: field \"ID\" is already used by the row at position 0"},
             // A missing comma between two rows: the place is the second row's brace.
             {{row(10, "bg/park") + " " + row(20, "bg/park")},
              file + ":1:224: error: not valid JSON: missing ',' between array elements"},
         }) {
        writeChapter(c.rows);
        ToolResult result = pack();
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("velorath bundle: nothing was written"), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(lint(src.string()).status, 1);
    }

    // The chapter on disk is still the loop's last one, without its comma, so the message rather
    // than the status shows that the unknown dependency was found.
    write("book/bk1_ch1/depends.json", R"(["shared/none"])");
    ToolResult unknown = pack();
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("depends.json: error: 'shared/none' is no archive of the tree"),
              std::string::npos);
}

TEST_F(ContentTool, WarningsArePrintedAndTheBuildGoesOn) {
    // A jump to a row no row has, and a row that nothing ends in the middle of the chapter.
    writeChapter({row(10, "bg/park", "", 99),
                  R"({"ID": 15, "commands": [{"type": "LogCommand", "message": "stuck"}]})",
                  row(20, "bg/park")});
    // Row 10 has no extra command, so its line end is command 2, and its target 99 matches none of
    // the rows 10, 15 and 20.
    ToolResult result = pack();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(
        result.err.find(
            "warning: row 10, command 2 (LineEndCommand): field \"nextDesID\" jumps to row 99, which no "
            "row has; play goes on with the next row"),
        std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("warning: row 15: nothing ends this row"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "Android/1.0.0/book/bk1_ch1"));
    EXPECT_EQ(lint(src.string()).status, 0);
}

TEST_F(ContentTool, LintTakesAScriptAFolderOrATree) {
    EXPECT_EQ(lint(src.string()).status, 0);
    // A figure whose layer picture nothing holds.
    write("shared/art/mira.figure.json",
          R"({"id": "mira", "characterName": "Mira", "kind": "SkeletonVNCharacter",
        "layers": [{"name": "body", "sprite": "mira/body"}]})");
    ToolResult tree = lint(src.string());
    EXPECT_EQ(tree.status, 1);
    EXPECT_NE(
        tree.err.find("mira.figure.json: error: picture 'mira/body' of layer 'body' is not in the archive "
                      "'shared/art' or its dependencies"),
        std::string::npos)
        << tree.err;

    // Alone, the chapter's folder does not hold the shared art.
    const std::string folder = (src / "book/bk1_ch1").string();
    // Given the chapter's folder instead of the tree, lint looks for pictures in that folder
    // alone, so art that depends.json would bring in counts as missing.
    ToolResult loose = lint(folder);
    EXPECT_EQ(loose.status, 1);
    EXPECT_NE(loose.err.find("names the picture 'bg/park', which is not in the folder '" + folder + "'"),
              std::string::npos)
        << loose.err;
    EXPECT_EQ(lint(folder + "/bk1_ch1.json").status, 1);
    EXPECT_EQ(lint(std::string(VELORATH_SOURCE_DIR) + "/content/demo/script.json").status, 0);
    EXPECT_EQ(lint((root / "nothing").string()).status, 2);
    std::ostringstream quiet;
    EXPECT_EQ(LintCommand({}, quiet, quiet), 2);
    EXPECT_EQ(BundleCommand({src.string(), out.string()}, quiet, quiet), 2);
    // The platform becomes a folder name below the output folder, so a value that would climb out
    // of it is refused as a bad argument.
    EXPECT_EQ(
        BundleCommand({src.string(), out.string(), "--platform", "../x", "--version", "1"}, quiet, quiet), 2);
}

TEST_F(ContentTool, StoryFlagAndChoiceCommandsAreCheckedAgainstTheRowsAndTheBooksTables) {
    // Characters are matched by the figure's id, not its name: characterID 1 passes, while 3 and
    // the text "maren" are both reported.
    write("shared/art/maren.figure.json",
          R"({"id": "1", "characterName": "Maren", "kind": "TestVNCharacter"})");
    write("affinity/AffinityDictionary_Book1.json",
          R"({"affinityKeys": [{"key": "maren_1", "book": 1, "chapter": 1, "AffinityTarget": 1,
              "AffinityAmount": 5}], "Total": 5})");
    write("affinity/Unlockables_Book1.json", R"({"unlockableKeys": []})");
    // A CG's name is the thumbnail's file name without its ending: cg_roof_thumb.png gives
    // cg_roof. The blurred picture adds no second name, as the expected list (cg_roof) shows.
    write("cgthumbnail/cg_roof_thumb.png", "thumb");
    write("cgthumbnail/cg_roof_thumb_blur.png", "blur");
    // `error` decides the expected status, 1 or 0. A message with `error` false is therefore a
    // warning, such as a jump to a row that does not exist.
    struct Case {
        std::string command;
        bool error;
        std::string message;  // empty: no finding at all
    };
    const std::string at = ": row 10, command 2 (";
    // Left open on purpose: each case appends the right-hand row and the closing brace. The left
    // choice goes to row 20, which exists, so only the right one can cause a finding.
    const std::string choice = R"(, {"type": "ChoiceDialogueBoxCommand", "choiceKeyName": "route",
        "leftChoiceNextRowID": 20, "leftKeyValue": "a", "rightKeyValue": "b", "rightChoiceNextRowID": )";
    for (const Case& c : std::vector<Case>{
             {R"(, {"type": "AddAffinityCommand", "KeyTitle": "maren_1", "characterID": 1})", false, ""},
             {R"(, {"type": "AddAffinityCommand", "KeyTitle": "maren_1", "characterID": 3})", true,
              "AddAffinityCommand): field \"characterID\" names '3', which is no character of the figures of "
              "the archive 'book/bk1_ch1' or its dependencies (1); the like effect never shows"},
             {R"(, {"type": "AddAffinityCommand", "KeyTitle": "maren_2"})", true,
              "AddAffinityCommand): field \"KeyTitle\" names 'maren_2', which is no affinity key of the "
              "affinity dictionaries (maren_1); the scene never scores"},
             {R"(, {"type": "UnlockCGCommand", "CGName": "cg_roof"})", false, ""},
             {R"(, {"type": "UnlockCGCommand", "CGName": "cg_rof"})", true,
              "UnlockCGCommand): field \"CGName\" names 'cg_rof', which is no CG of the thumbnails of the "
              "archive 'cgthumbnail' (cg_roof); the gallery never shows what it unlocks"},
             {R"(, {"type": "Shortcut_ChatCommand", "charID": "maren", "message": "Hi"})", true,
              "Shortcut_ChatCommand): field \"charID\" names 'maren', which is no character of the figures"},
             {R"(, {"type": "AffinityBranchCommand", "NextRowIDs": []})", true,
              "AffinityBranchCommand): field \"NextRowIDs\" is empty"},
             {R"(, {"type": "AffinityBranchCommand", "NextRowIDs": [20, 30]})", false,
              "AffinityBranchCommand): field \"NextRowIDs[1]\" jumps to row 30, which no row has"},
             {choice + "20}", false, ""},
             {choice + "40}", false,
              "ChoiceDialogueBoxCommand): field \"rightChoiceNextRowID\" jumps to row 40, which no row has"},
         }) {
        SCOPED_TRACE(c.command);
        writeChapter({row(10, "bg/park", c.command), row(20, "bg/park")});
        ToolResult result = lint(src.string());
        EXPECT_EQ(result.status, c.error ? 1 : 0) << result.err;
        // With no finding of its own, the case must leave the README's warning as the only one.
        if (c.message.empty())
            EXPECT_NE(result.err.find("0 errors, 1 warning\n"), std::string::npos)
                << result.err;  // README.md
        else
            EXPECT_NE(result.err.find(at + c.message), std::string::npos) << result.err;
    }

    // The tables themselves must read, and their slots fit the scores the game keeps.
    writeChapter({row(10, "bg/park"), row(20, "bg/park")});
    write("affinity/Unlockables_Book1.json",
          R"({"unlockableKeys": [{"key": "hidden_1", "AffinityTarget": 3, "AffinityAmount": 10}]})");
    // Slot 3 is past the 2 scores kept, which is only a warning, so lint still returns 0. A key of
    // the wrong type, as in the next table, is an error.
    ToolResult slot = lint(src.string());
    EXPECT_EQ(slot.status, 0);
    EXPECT_NE(slot.err.find("Unlockables_Book1.json: warning: 'hidden_1' is for character slot 3, but the "
                            "game keeps 2; it never counts"),
              std::string::npos)
        << slot.err;
    write("affinity/AffinityDictionary_Book1.json", R"({"affinityKeys": [{"key": 5}]})");
    ToolResult broken = lint(src.string());
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find("AffinityDictionary_Book1.json: error: affinityKeys[0].key: expected a text"),
              std::string::npos)
        << broken.err;
}

TEST_F(ContentTool, EveryChapterHasItsCoversAndNameOnceTheTreeHasThem) {
    // The fixture's tree has no covers at all: they are not checked.
    EXPECT_EQ(lint(src.string()).status, 0);

    // One cover archive is enough to switch the cover checks on for the tree. From here the
    // chapter needs bookcover/bk1_ch1, which this line provides, and its book needs
    // bookcover/bk1_locked.
    write("bookcover/bk1_ch1/bk1_ch1.png", "cover");
    ToolResult locked = lint(src.string());
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find((src / "book/bk1_ch1").string() +
                              ": error: no cover archive 'bookcover/bk1_locked'; the main screen loads it"),
              std::string::npos)
        << locked.err;
    EXPECT_EQ(locked.err.find("'bookcover/bk1_ch1'"), std::string::npos) << locked.err;
    EXPECT_EQ(pack().status, 1);

    // A cover archive whose picture is named for another chapter only loses the picture.
    write("bookcover/bk1_locked/bk1_ch1.png", "cover");
    ToolResult misnamed = lint(src.string());
    EXPECT_EQ(misnamed.status, 0) << misnamed.err;
    EXPECT_NE(misnamed.err.find("bookcover/bk1_locked: warning: holds no picture 'bk1_locked.png'"),
              std::string::npos)
        << misnamed.err;

    // Chapter names: a chapter the table does not name is a warning; a table that does not read, an error.
    write("chapternames/ChapterNames.json", R"({"Names": [{"bookID": 1, "chapterID": 2, "Name": "Later"}]})");
    // The table reads well but lists only chapter 2 of book 1, while the tree holds chapter 1.
    ToolResult unnamed = lint(src.string());
    EXPECT_EQ(unnamed.status, 0) << unnamed.err;
    EXPECT_NE(unnamed.err.find("ChapterNames.json: warning: names no chapter 1 of book 1 ('book/bk1_ch1')"),
              std::string::npos)
        << unnamed.err;
    write("chapternames/ChapterNames.json", R"({"Names": [{"bookID": "1"}]})");
    ToolResult broken = lint(src.string());
    EXPECT_EQ(broken.status, 1) << broken.err;
    EXPECT_NE(broken.err.find("ChapterNames.json: error: "), std::string::npos) << broken.err;
    write("chapternames/ChapterNames.json", R"({"Names": [{"bookID": 1, "chapterID": 1, "Name": "First"}]})");
    ToolResult named = lint(src.string());
    // The warning about the misnamed locked cover is still there, so the check looks only for the
    // table's file name instead of an empty error stream.
    EXPECT_EQ(named.err.find("ChapterNames.json"), std::string::npos) << named.err;
}
