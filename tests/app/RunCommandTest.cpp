#include "app/RunCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kScripts = std::string(VELORATH_TEST_DATA) + "/scripts/";

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

RunResult run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = RunCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Runs the real binary, as authors do, and returns its standard output and exit status.
std::pair<int, std::string> runBinary(const std::string& arguments) {
    std::string command = std::string(VELORATH_BINARY) + " run " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    int status = pclose(pipe);
    return {WEXITSTATUS(status), output};
}

}  // namespace

TEST(RunCommand, BinaryPrintsTheTranscriptOfTheSampleScript) {
    auto [status, out] = runBinary(kScripts + "three_rows.json --tap-every 2");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(
        out,
        "{\"t\": 0.000, \"event\": \"Log\", \"level\": \"info\", \"text\": \"[Singleton] An instance of "
        "SoundManager is needed in the scene, so '(singleton) SoundManager' was created to survive scene "
        "changes.\"}\n"
        "{\"t\": 0.000, \"event\": \"ScriptLoaded\"}\n"
        "{\"t\": 0.000, \"event\": \"RowPlaying\", \"row\": 10}\n"
        "{\"t\": 0.000, \"event\": \"Log\", \"level\": \"info\", \"text\": \"first row\"}\n"
        "{\"t\": 1.500, \"event\": \"Log\", \"level\": \"info\", \"text\": \"[Singleton] Using instance "
        "already "
        "created: DialogueSystem\"}\n"
        "{\"t\": 1.500, \"event\": \"RowDone\", \"row\": 10}\n"
        "{\"t\": 2.000, \"event\": \"RowPlaying\", \"row\": 20}\n"
        "{\"t\": 3.500, \"event\": \"RowDone\", \"row\": 20}\n"
        "{\"t\": 3.500, \"event\": \"Log\", \"level\": \"info\", \"text\": \"[Singleton] An instance of "
        "PlayerAccount is needed in the scene, so '(singleton) PlayerAccount' was created to survive scene "
        "changes.\"}\n"
        "{\"t\": 4.000, \"event\": \"RowPlaying\", \"row\": 30}\n"
        "{\"t\": 5.500, \"event\": \"RowDone\", \"row\": 30}\n"
        "{\"t\": 6.000, \"event\": \"RowPlaying\", \"row\": 40}\n"
        "{\"t\": 7.500, \"event\": \"RowDone\", \"row\": 40}\n"
        "{\"t\": 7.500, \"event\": \"RowPlaying\", \"row\": 50}\n"
        "{\"t\": 9.000, \"event\": \"RowDone\", \"row\": 50}\n"
        "{\"t\": 9.000, \"event\": \"ScriptEnd\"}\n"
        "{\"t\": 9.000, \"event\": \"Stopped\", \"reason\": \"end\"}\n");
}

TEST(RunCommand, StageSampleTranscriptShowsBoxesCharactersCameraAndSound) {
    auto [status, out] = runBinary(kScripts + "stage_sample.json --tap-every 2");
    EXPECT_EQ(status, 0);
    // Information lines (the services announcing themselves, slot layouts) are left out here.
    std::string events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"event\": \"Log\", \"level\": \"info\"") == std::string::npos)
            events += line + "\n";
    EXPECT_EQ(events,
              "{\"t\": 0.000, \"event\": \"ScriptLoaded\"}\n"
              "{\"t\": 0.000, \"event\": \"RowPlaying\", \"row\": 1}\n"
              "{\"t\": 0.000, \"event\": \"Background\", \"picture\": \"bg_pier\"}\n"
              "{\"t\": 0.000, \"event\": \"Music\", \"clip\": \"theme\", \"fade\": 4.000}\n"
              "{\"t\": 0.000, \"event\": \"CharacterEnter\", \"id\": \"ana\", \"slot\": 1, \"x\": -3.200, "
              "\"y\": -2.500, \"z\": -1.000, \"scale\": 1.000}\n"
              "{\"t\": 0.000, \"event\": \"ShowText\", \"box\": \"AsideDialogueBox\", \"contents\": [\"The "
              "pier was empty.\"]}\n"
              "{\"t\": 1.500, \"event\": \"RowDone\", \"row\": 1}\n"
              "{\"t\": 2.000, \"event\": \"RowPlaying\", \"row\": 2}\n"
              "{\"t\": 2.000, \"event\": \"CharacterMove\", \"id\": \"ana\", \"slot\": 1, \"x\": -4.350, "
              "\"y\": -2.500, \"z\": -1.000, \"scale\": 1.000}\n"
              "{\"t\": 2.000, \"event\": \"CharacterEnter\", \"id\": \"ben\", \"slot\": 1, \"x\": -2.050, "
              "\"y\": -2.500, \"z\": -1.100, \"scale\": 1.000}\n"
              "{\"t\": 2.000, \"event\": \"HideText\", \"box\": \"AsideDialogueBox\"}\n"
              "{\"t\": 2.000, \"event\": \"ShowText\", \"box\": \"ChatDialogueBox\", \"contents\": [\"You "
              "came.\",\"Ana\",\"#7EEBF9FF\"]}\n"
              "{\"t\": 2.000, \"event\": \"Sound\", \"clip\": \"chime\"}\n"
              "{\"t\": 3.500, \"event\": \"RowDone\", \"row\": 2}\n"
              "{\"t\": 4.000, \"event\": \"RowPlaying\", \"row\": 3}\n"
              "{\"t\": 4.000, \"event\": \"HideText\", \"box\": \"ChatDialogueBox\"}\n"
              "{\"t\": 4.000, \"event\": \"ShowText\", \"box\": \"IMDialogueBox\", \"contents\": [\"where "
              "are you?\",true,\"#FFE0F0FF\",\"icon_ana\"]}\n"
              "{\"t\": 4.000, \"event\": \"Camera\", \"x\": 1.000, \"y\": 0.500, \"z\": -10.000, \"size\": "
              "2.700, \"duration\": 1.000}\n"
              "{\"t\": 4.500, \"event\": \"ShowText\", \"box\": \"IMDialogueBox\", \"contents\": [\"right "
              "behind you\",false,\"#E0F0FFFF\",null]}\n"
              "{\"t\": 5.500, \"event\": \"RowDone\", \"row\": 3}\n"
              "{\"t\": 6.000, \"event\": \"RowPlaying\", \"row\": 4}\n"
              "{\"t\": 6.000, \"event\": \"HideText\", \"box\": \"IMDialogueBox\"}\n"
              "{\"t\": 6.000, \"event\": \"CharacterExit\", \"id\": \"ana\", \"slot\": 1, \"x\": -16.000, "
              "\"y\": -2.500, \"z\": -1.000, \"scale\": 1.000}\n"
              "{\"t\": 6.000, \"event\": \"CharacterMove\", \"id\": \"ben\", \"slot\": 1, \"x\": -3.200, "
              "\"y\": -2.500, \"z\": -1.000, \"scale\": 1.000}\n"
              "{\"t\": 7.500, \"event\": \"RowDone\", \"row\": 4}\n"
              "{\"t\": 7.500, \"event\": \"ScriptEnd\"}\n"
              "{\"t\": 7.500, \"event\": \"Stopped\", \"reason\": \"end\"}\n");
}

TEST(RunCommand, StoryKeysOfALoggedInPlayerSteerJumps) {
    RunResult r =
        run({kScripts + "three_rows.json", "--taps", "0.5,2,4", "--user", "u1", "--key", "route=short"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("{\"t\": 3.500, \"event\": \"RowDone\", \"row\": 20}\n{\"t\": 4.000, \"event\": "
                         "\"RowPlaying\", \"row\": 40}"),
              std::string::npos)
        << r.out;
    // Without a login the key is not read and the story goes on by position.
    RunResult anonymous = run({kScripts + "three_rows.json", "--taps", "2,4", "--key", "route=short"});
    EXPECT_NE(anonymous.out.find("\"event\": \"RowPlaying\", \"row\": 30"), std::string::npos);
}

TEST(RunCommand, SkipToAutoAndStopReasons) {
    RunResult skip = run({kScripts + "three_rows.json", "--skip-to", "30", "--max-seconds", "2"});
    auto done20 = skip.out.find("{\"t\": 0.000, \"event\": \"RowDone\", \"row\": 20}");
    ASSERT_NE(done20, std::string::npos) << skip.out;
    EXPECT_NE(skip.out.find("{\"t\": 0.000, \"event\": \"RowPlaying\", \"row\": 30}", done20),
              std::string::npos);
    EXPECT_TRUE(skip.out.ends_with("{\"t\": 2.000, \"event\": \"Stopped\", \"reason\": \"time\"}\n"))
        << skip.out;

    RunResult autoRun = run({kScripts + "three_rows.json", "--auto", "--stop-after-end", "1"});
    EXPECT_NE(autoRun.out.find("{\"t\": 3.500, \"event\": \"RowPlaying\", \"row\": 20}"), std::string::npos)
        << autoRun.out;
    EXPECT_TRUE(autoRun.out.ends_with("\"reason\": \"end\"}\n"));
    auto endAt = autoRun.out.find("\"event\": \"ScriptEnd\"");
    ASSERT_NE(endAt, std::string::npos);
    std::string endLine = autoRun.out.substr(autoRun.out.rfind("{", endAt));
    double endTime = std::stod(endLine.substr(6));
    double stopTime = std::stod(autoRun.out.substr(autoRun.out.rfind("{\"t\": ") + 6));
    EXPECT_DOUBLE_EQ(stopTime, endTime + 1.0);
}

TEST(RunCommand, BadArgumentsAndBadScriptsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {kScripts + "three_rows.json", "--dt", "0"},
        {kScripts + "three_rows.json", "--taps", "1,x"},
        {kScripts + "three_rows.json", "--key", "novalue"},
        {kScripts + "three_rows.json", "--frobnicate"},
        {kScripts + "no_such_script.json"},
        {kScripts + "broken.json"},
    };
    for (auto& args : bad) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.empty());
    }
    RunResult broken = run({kScripts + "broken.json"});
    EXPECT_EQ(broken.err, kScripts +
                              "broken.json:3:61: row 2, command 0 (LineEndCommand): field \"auto\" must be "
                              "true or false, got \"yes\"\n");
}

TEST(RunCommand, TraceTextShowsEachCharacterAsItAppears) {
    RunResult plain = run({kScripts + "stage_sample.json", "--tap-every", "2", "--max-seconds", "1"});
    EXPECT_EQ(plain.out.find("\"event\": \"Label\""), std::string::npos);
    RunResult traced =
        run({kScripts + "stage_sample.json", "--tap-every", "2", "--max-seconds", "1", "--trace-text"});
    // Typed at 40 characters per second: "T" first, then one more character every frame or two.
    auto first = traced.out.find(
        "{\"t\": 0.050, \"event\": \"Label\", \"object\": \"Narration\", \"visible\": \"T\"}");
    auto second = traced.out.find(
        "{\"t\": 0.067, \"event\": \"Label\", \"object\": \"Narration\", \"visible\": \"Th\"}");
    auto full = traced.out.find("\"object\": \"Narration\", \"visible\": \"The pier was empty.\"}");
    EXPECT_NE(first, std::string::npos) << traced.out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, full);
    EXPECT_NE(full, std::string::npos);
}
