/*
 * Checks the script runner from its options to its transcript, in two ways: run() calls the
 * command inside the test process and keeps both streams, while runBinary() starts the built
 * program through a shell and keeps its standard output and exit status. The transcript holds one
 * JSON object a line, stamped with game time, and tests either search it as text or parse it. Time
 * advances in frames, 1/60 s unless --dt says otherwise, so expected times fall on frame
 * boundaries rounded to milliseconds. Tests with scripts of their own write them to a temporary
 * folder that has to outlive the runs using it.
 */
#include "app/RunCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Ends in a slash, so a file name is simply appended; on its own it serves as a folder argument.
const std::string kScripts = std::string(VELORATH_TEST_DATA) + "/scripts/";

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Stays in the process, so error messages can be compared too, and the status is the command's
// plain return value rather than a wait status.
RunResult run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int status = RunCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Runs the real binary, as authors do, and returns its standard output and exit status.
std::pair<int, std::string> runBinary(const std::string& arguments) {
    // The string goes through a shell, so arguments are split at spaces. Standard error is dropped
    // to keep the captured text pure transcript.
    std::string command = std::string(VELORATH_BINARY) + " run " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    std::array<char, 4096> buffer;
    // Reads until fread returns 0 at the end of the output. This has to finish before pclose,
    // which waits for the program: one still writing to a pipe nobody reads could not end
    // normally.
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), n);
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be extracted from it.
    return {WEXITSTATUS(status), output};
}

// A folder of scripts written by the test, removed again when it ends.
struct ScriptFolder {
    // The name depends only on the process, so two of these alive at once would share one folder
    // and the first to end would delete the other's scripts. Keep one at a time; the loops below
    // create theirs afresh in each pass.
    std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("run_scripts_" + std::to_string(getpid()));
    explicit ScriptFolder(const std::vector<std::pair<std::string, std::string>>& files) {
        std::filesystem::create_directories(path);
        for (auto& [name, text] : files)
            std::ofstream(path / name) << text;
    }
    ~ScriptFolder() { std::filesystem::remove_all(path); }
    // Gives a string rather than a path, so the result can go into an argument list or be joined
    // to further options.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

}  // namespace

TEST(RunCommand, RowLoopsWithoutAPauseStopWithAnErrorAlsoWhenSkipping) {
    // Row 2 ends with no delay, needs no tap and names itself as the next row, so it would repeat
    // for ever within a single moment of game time. The ping and pong scripts do the same across
    // two files, each starting the other from its only reachable row.
    const std::string self = R"({"type": "LineEndCommand", "delay": 0, "auto": true, "nextDesID": 2})";
    ScriptFolder folder({
        {"self.json", R"({"id": "self", "commandBlocks": [)"
                      R"({"ID": 1, "commands": [{"type": "LineEndCommand"}]},)"
                      R"({"ID": 2, "commands": [)" +
                          self +
                          R"(]},)"
                          R"({"ID": 3, "commands": [{"type": "LineEndCommand"}]}]})"},
        {"ping.json", R"({"id": "ping", "commandBlocks": [{"ID": 1, "commands": [)"
                      R"({"type": "PlayDialogueCommand", "script": "pong"}]},)"
                      R"({"ID": 2, "commands": [{"type": "LineEndCommand"}]}]})"},
        {"pong.json", R"({"id": "pong", "commandBlocks": [{"ID": 5, "commands": [)"
                      R"({"type": "PlayDialogueCommand", "script": "ping"}]}]})"},
    });
    struct Case {
        std::string arguments;
        std::string error;
    };
    // The quotes in the expected text are escaped because the message sits inside a JSON string.
    // The chain repeats its first row at the end to show where it closes: plain row numbers within
    // one script, as in 2 -> 2, and script:row once several take part, as in ping:1 -> pong:5 ->
    // ping:1.
    const std::vector<Case> cases = {
        {folder / "self.json" + " --taps 2", "in script \\\"self\\\": 2 -> 2;"},
        {folder / "self.json" + " --skip-to 2", "in script \\\"self\\\": 2 -> 2;"},
        {folder / "ping.json", "in scripts \\\"ping\\\", \\\"pong\\\": ping:1 -> pong:5 -> ping:1;"},
        // A fast-forward only switches scripts, so the two keep handing over until it gives up.
        {folder / "ping.json" + " --skip-to 2", "\"text\": \"Overflow!\""},
    };
    for (const Case& c : cases) {
        auto [status, out] = runBinary(c.arguments + " --max-seconds 3");
        EXPECT_EQ(status, 0) << c.arguments;
        EXPECT_NE(out.find(c.error), std::string::npos) << c.arguments << "\n" << out;
        // The loop is reported in the transcript but does not end the run: the status stays 0 and
        // the last line gives the time limit as the reason. Reaching that limit also proves that
        // game time moved on again.
        EXPECT_TRUE(out.ends_with("\"reason\": \"time\"}\n")) << out;
    }
}

// A line end, a box and a text pause of the same delay, at the delays that used to fire a frame late.
TEST(RunCommand, DelaysOfAWholeNumberOfFramesEndOnThatFrame) {
    // Each delay is a whole number of frames at both rates: 0.1 s is 6 frames at 1/60 and 3 at
    // 1/30, and 1.1 s is 66 and 33.
    for (double dt : {1.0 / 60.0, 1.0 / 30.0}) {
        for (const char* delay : {"0.1", "0.2", "0.3", "0.4", "0.6", "1.1"}) {
            const std::string d = delay;
            ScriptFolder folder({{"d.json", R"({"id": "d", "commandBlocks": [{"ID": 1, "commands": [)"
                                            R"({"type": "AsideDialogueBoxCommand", "delay": )" +
                                                d + R"(, "message": "<dummy>a</><delay=)" + d +
                                                R"(/><dummy>b</>"},)"
                                                R"({"type": "LineEndCommand", "delay": )" +
                                                d + R"(}]}, {"ID": 2, "commands": []}]})"}});
            // to_chars writes the shortest text that reads back as the same double, so the command
            // steps by exactly the value the expectations use. One byte is held back for the
            // terminating null that the C string needs.
            std::array<char, 32> dtText{};
            *std::to_chars(dtText.data(), dtText.data() + dtText.size() - 1, dt).ptr = 0;
            RunResult r =
                run({folder / "d.json", "--dt", dtText.data(), "--max-seconds", "3", "--trace-text"});
            ASSERT_EQ(r.status, 0) << r.err;
            // Rounds instead of truncating, because the quotient of two inexact doubles can fall
            // just below the whole number and would then lose a frame.
            const long frames = std::lround(std::stod(d) / dt);
            // Builds the start of a transcript line for a given frame. With a delay of 0.1 at
            // 1/60, frame 6 gives 0.100 for the box and the row's end, and frame 2 * 6 + 1 = 13
            // gives 0.217 for the second letter.
            auto at = [&](long frame) {
                std::array<char, 32> text{};
                std::snprintf(text.data(), text.size(), "{\"t\": %.3f, ", static_cast<double>(frame) * dt);
                return std::string(text.data());
            };
            SCOPED_TRACE("dt " + std::string(dtText.data()) + " delay " + d);
            EXPECT_NE(r.out.find(at(frames) + "\"event\": \"ShowText\""), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(at(frames) + "\"event\": \"RowDone\", \"row\": 1}"), std::string::npos);
            // The pause starts on the frame after the box shows "a", once that segment has had its frame.
            EXPECT_NE(r.out.find(at(2 * frames + 1) +
                                 R"("event": "Label", "object": "Narration", "visible": "ab"})"),
                      std::string::npos);
        }
    }
}

// Camera lines show where the camera came to rest: after a clip has played, commands move it again.
TEST(RunCommand, CameraCommandsAfterAnAnimationReportWhereTheCameraIs) {
    ScriptFolder folder({
        {"pan.anim.json", R"({"tracks": {"position": {"keys": [{"time": 0, "value": [0, 0, -10]},)"
                          R"({"time": 1, "value": [2, 1, -10]}]}}})"},
        {"cam.json",
         R"({"id": "cam", "commandBlocks": [)"
         R"({"ID": 1, "commands": [{"type": "CameraAnimationCommand", "CameraAnimationClip": "pan"},)"
         R"({"type": "LineEndCommand"}]},)"
         R"({"ID": 2, "commands": [{"type": "CameraMovementCommand", "position": [3, -1, 0]},)"
         R"({"type": "LineEndCommand"}]},)"
         R"({"ID": 3, "commands": [{"type": "CameraMovementCommand", "position": [-2, 0, 0],)"
         R"("zoom": 0.5, "duration": 0.5, "delay": 0.25}, {"type": "CameraResetCommand", "delay": 1.5},)"
         R"({"type": "LineEndCommand"}]}]})"},
    });
    // The taps at 2 and 4 start rows 2 and 3. Row 1 only plays the clip, so the camera has already
    // been moved by an animation when the first command places it.
    RunResult r = run({folder / "cam.json", "--taps", "2,4", "--max-seconds", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<nlohmann::json> camera;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"event\": \"Camera\"") != std::string::npos)
            camera.push_back(nlohmann::json::parse(line));
    // Exactly three lines means that the clip itself writes no Camera event; only the two
    // movements and the reset do.
    ASSERT_EQ(camera.size(), 3u) << r.out;
    // Times are when a movement is over: row 3 starts at 4, waits 0.25 and moves for 0.5, which is
    // reported on the frame just before 4.75. A zoom of 0.5 halves the size from 5.4 to 2.7, and
    // the reset at 4 + 1.5 = 5.5 brings the position back but leaves that size.
    struct Expected {
        double t, x, y, size, duration;
    };
    // The breathing sway adds at most one frame of its swing (0.002) to a placement made at a tap.
    const Expected expected[] = {{2, 3, -1, 5.4, 0}, {4.733, -2, 0, 2.7, 0.5}, {5.5, 0, 0, 2.7, 0}};
    for (std::size_t i = 0; i < camera.size(); ++i) {
        SCOPED_TRACE(camera[i].dump());
        EXPECT_DOUBLE_EQ(camera[i]["t"].get<double>(), expected[i].t);
        EXPECT_FLOAT_EQ(camera[i]["x"].get<float>(), static_cast<float>(expected[i].x));
        // Only y gets a tolerance, a little wider than the sway of 0.002; the other values must
        // match to float precision.
        EXPECT_NEAR(camera[i]["y"].get<double>(), expected[i].y, 0.0025);
        EXPECT_FLOAT_EQ(camera[i]["z"].get<float>(), -10);
        EXPECT_FLOAT_EQ(camera[i]["size"].get<float>(), static_cast<float>(expected[i].size));
        EXPECT_FLOAT_EQ(camera[i]["duration"].get<float>(), static_cast<float>(expected[i].duration));
    }
}

TEST(RunCommand, BinaryPrintsTheTranscriptOfTheSampleScript) {
    auto [status, out] = runBinary(kScripts + "three_rows.json --tap-every 2");
    EXPECT_EQ(status, 0);
    // The whole output is compared, so an extra, missing or reordered line fails. Rows finish 1.5
    // s after they start and wait for the tap on the next even second, except that row 50 follows
    // row 40 at 7.500 without one.
    EXPECT_EQ(out,
              "{\"t\": 0.000, \"event\": \"ScriptLoaded\"}\n"
              "{\"t\": 0.000, \"event\": \"RowPlaying\", \"row\": 10}\n"
              "{\"t\": 1.500, \"event\": \"RowDone\", \"row\": 10}\n"
              "{\"t\": 2.000, \"event\": \"RowPlaying\", \"row\": 20}\n"
              "{\"t\": 3.500, \"event\": \"RowDone\", \"row\": 20}\n"
              "{\"t\": 4.000, \"event\": \"RowPlaying\", \"row\": 30}\n"
              "{\"t\": 5.500, \"event\": \"RowDone\", \"row\": 30}\n"
              "{\"t\": 6.000, \"event\": \"RowPlaying\", \"row\": 40}\n"
              "{\"t\": 7.500, \"event\": \"RowDone\", \"row\": 40}\n"
              "{\"t\": 7.500, \"event\": \"RowPlaying\", \"row\": 50}\n"
              "{\"t\": 9.000, \"event\": \"RowDone\", \"row\": 50}\n"
              "{\"t\": 9.000, \"event\": \"ScriptEnd\"}\n"
              "{\"t\": 9.000, \"event\": \"Stopped\", \"reason\": \"end\"}\n");

    // With --verbose the information lines join in: the services announcing themselves, the log command.
    auto [verboseStatus, verbose] = runBinary(kScripts + "three_rows.json --tap-every 2 --verbose");
    EXPECT_EQ(verboseStatus, 0);
    EXPECT_NE(
        verbose.find("{\"t\": 0.000, \"event\": \"Log\", \"level\": \"info\", \"text\": \"first row\"}\n"),
        std::string::npos);
    EXPECT_NE(verbose.find("\"text\": \"[Singleton] An instance of SoundManager is needed"),
              std::string::npos);
}

TEST(RunCommand, StageSampleTranscriptShowsBoxesCharactersCameraAndSound) {
    auto [status, out] = runBinary(kScripts + "stage_sample.json --tap-every 2");
    EXPECT_EQ(status, 0);
    // Information lines (the services announcing themselves, slot layouts) are left out here.
    std::string events;
    std::istringstream lines(out);
    // getline strips the line break, so it is added back to each line that is kept; the comparison
    // below is against the text with its breaks.
    for (std::string line; std::getline(lines, line);)
        if (line.find("\"event\": \"Log\", \"level\": \"info\"") == std::string::npos)
            events += line + "\n";
    // Two characters in one slot stand 1.15 to either side of its centre: with the slot at -3.2,
    // ana moves to -4.35 and ben enters at -2.05, a little nearer in z so that the two do not
    // share a depth. When ana leaves, ben moves back to -3.2. The odd last digit of -2.0500002 is
    // how the float prints, and the comparison depends on it.
    EXPECT_EQ(events,
              "{\"t\": 0.000, \"event\": \"ScriptLoaded\"}\n"
              "{\"t\": 0.000, \"event\": \"RowPlaying\", \"row\": 1}\n"
              "{\"t\": 0.000, \"event\": \"Background\", \"picture\": \"bg_pier\"}\n"
              "{\"t\": 0.000, \"event\": \"Music\", \"clip\": \"theme\", \"fade\": 4}\n"
              "{\"t\": 0.000, \"event\": \"CharacterEnter\", \"id\": \"ana\", \"slot\": 1, \"x\": -3.2, "
              "\"y\": -2.5, \"z\": -1, \"scale\": 1}\n"
              "{\"t\": 0.000, \"event\": \"ShowText\", \"box\": \"AsideDialogueBox\", \"contents\": [\"The "
              "pier was empty.\"]}\n"
              "{\"t\": 1.500, \"event\": \"RowDone\", \"row\": 1}\n"
              "{\"t\": 2.000, \"event\": \"RowPlaying\", \"row\": 2}\n"
              "{\"t\": 2.000, \"event\": \"CharacterMove\", \"id\": \"ana\", \"slot\": 1, \"x\": -4.35, "
              "\"y\": -2.5, \"z\": -1, \"scale\": 1}\n"
              "{\"t\": 2.000, \"event\": \"CharacterEnter\", \"id\": \"ben\", \"slot\": 1, \"x\": "
              "-2.0500002, \"y\": -2.5, \"z\": -1.1, \"scale\": 1}\n"
              "{\"t\": 2.000, \"event\": \"HideText\", \"box\": \"AsideDialogueBox\"}\n"
              "{\"t\": 2.000, \"event\": \"ShowText\", \"box\": \"ChatDialogueBox\", \"contents\": [\"You "
              "came.\",\"Ana\",\"#7EEBF9FF\"]}\n"
              "{\"t\": 2.000, \"event\": \"Sound\", \"clip\": \"chime\"}\n"
              "{\"t\": 3.500, \"event\": \"RowDone\", \"row\": 2}\n"
              "{\"t\": 4.000, \"event\": \"RowPlaying\", \"row\": 3}\n"
              "{\"t\": 4.000, \"event\": \"HideText\", \"box\": \"ChatDialogueBox\"}\n"
              "{\"t\": 4.000, \"event\": \"ShowText\", \"box\": \"IMDialogueBox\", \"contents\": [\"where "
              "are you?\",true,\"#FFE0F0FF\",\"icon_ana\"]}\n"
              "{\"t\": 4.500, \"event\": \"ShowText\", \"box\": \"IMDialogueBox\", \"contents\": [\"right "
              "behind you\",false,\"#E0F0FFFF\",null]}\n"
              "{\"t\": 4.983, \"event\": \"Camera\", \"x\": 1, \"y\": 0.5, \"z\": -10, \"size\": 2.7, "
              "\"duration\": 1}\n"
              "{\"t\": 5.500, \"event\": \"RowDone\", \"row\": 3}\n"
              "{\"t\": 6.000, \"event\": \"RowPlaying\", \"row\": 4}\n"
              "{\"t\": 6.000, \"event\": \"HideText\", \"box\": \"IMDialogueBox\"}\n"
              "{\"t\": 6.000, \"event\": \"CharacterExit\", \"id\": \"ana\", \"slot\": 1, \"x\": -16, \"y\": "
              "-2.5, \"z\": -1, \"scale\": 1}\n"
              "{\"t\": 6.000, \"event\": \"CharacterMove\", \"id\": \"ben\", \"slot\": 1, \"x\": -3.2, "
              "\"y\": -2.5, \"z\": -1, \"scale\": 1}\n"
              "{\"t\": 7.500, \"event\": \"RowDone\", \"row\": 4}\n"
              "{\"t\": 7.500, \"event\": \"ScriptEnd\"}\n"
              "{\"t\": 7.500, \"event\": \"Stopped\", \"reason\": \"end\"}\n");
}

TEST(RunCommand, StoryKeysOfALoggedInPlayerSteerJumps) {
    // The tap at 0.5 comes while row 10 is still playing and does not start the next row, which
    // waits for the tap at 2. The key then sends the story from row 20 to row 40, past row 30.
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
    // Skipped rows still report themselves, all at time 0. The position found here is the starting
    // point of the next search, which proves that row 30 begins after row 20 is done and not
    // merely somewhere in the text.
    auto done20 = skip.out.find("{\"t\": 0.000, \"event\": \"RowDone\", \"row\": 20}");
    ASSERT_NE(done20, std::string::npos) << skip.out;
    EXPECT_NE(skip.out.find("{\"t\": 0.000, \"event\": \"RowPlaying\", \"row\": 30}", done20),
              std::string::npos);
    EXPECT_TRUE(skip.out.ends_with("{\"t\": 2.000, \"event\": \"Stopped\", \"reason\": \"time\"}\n"))
        << skip.out;

    RunResult autoRun = run({kScripts + "three_rows.json", "--auto", "--stop-after-end", "1"});
    // Auto play waits 2 s once a row is done: row 10 ends at 1.5, so row 20 starts at 3.5 with no
    // tap.
    EXPECT_NE(autoRun.out.find("{\"t\": 3.500, \"event\": \"RowPlaying\", \"row\": 20}"), std::string::npos)
        << autoRun.out;
    EXPECT_TRUE(autoRun.out.ends_with("\"reason\": \"end\"}\n"));
    auto endAt = autoRun.out.find("\"event\": \"ScriptEnd\"");
    ASSERT_NE(endAt, std::string::npos);
    // Goes back from the event's name to the brace that opens its line. The six characters skipped
    // when reading the number are the brace, the quoted t, the colon and the space; stod stops by
    // itself at the comma.
    std::string endLine = autoRun.out.substr(autoRun.out.rfind("{", endAt));
    double endTime = std::stod(endLine.substr(6));
    // The last line of the transcript is the Stopped event, so searching backwards from the end
    // finds its time.
    double stopTime = std::stod(autoRun.out.substr(autoRun.out.rfind("{\"t\": ") + 6));
    EXPECT_DOUBLE_EQ(stopTime, endTime + 1.0);
}

TEST(RunCommand, BadArgumentsAndBadScriptsExitWithTwo) {
    // Each entry is wrong in one way only: no script, a value out of range, malformed, empty or
    // missing, an unknown option, a path that does not serve, or a script that cannot be loaded.
    // An entry with two mistakes could pass on the wrong one.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {kScripts + "three_rows.json", "--dt", "0"},
        {kScripts + "three_rows.json", "--taps", "1,x"},
        {kScripts + "three_rows.json", "--key", "novalue"},
        {kScripts + "three_rows.json", "--frobnicate"},
        {kScripts + "three_rows.json", "--answer", "Okay"},
        {kScripts + "three_rows.json", "--answer", "Opps="},
        {kScripts + "three_rows.json", "--prompt"},
        {kScripts + "three_rows.json", "--choose", "L,X"},
        {kScripts + "three_rows.json", "--choose", ""},
        {kScripts + "three_rows.json", "--affinity", kScripts},
        {kScripts + "no_such_script.json"},
        {kScripts + "broken.json"},
    };
    for (auto& args : bad) {
        RunResult r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.empty());
    }
    RunResult broken = run({kScripts + "broken.json"});
    // A script error starts with file, line and column, then names the row, the command and the
    // field. The full text is compared, so a change in wording has to be made here as well.
    EXPECT_EQ(broken.err, kScripts +
                              "broken.json:3:61: row 2, command 0 (LineEndCommand): field \"auto\" must be "
                              "true or false, got \"yes\"\n");
}

// Values that would overflow a count, hang or run for ever are refused before anything plays.
TEST(RunCommand, OptionValuesOutsideTheirBoundsExitWithTwo) {
    const std::string script = kScripts + "three_rows.json";
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The smallest tap interval follows the frame length: by default the message names 0.0166667
    // s, and with --dt 0.02 it names 0.02 s. A row to skip to can be judged only against the
    // loaded script, which is why that message carries its path.
    const std::vector<Case> cases = {
        {{script, "--tap-every", "1e-300"}, "--tap-every must be at least one frame (0.0166667 s)"},
        {{script, "--tap-every", "1e-9"}, "--tap-every must be at least one frame (0.0166667 s)"},
        {{script, "--tap-every", "0.01", "--dt", "0.02"}, "--tap-every must be at least one frame (0.02 s)"},
        {{script, "--dt", "1e-300"}, "--dt must be from 0.001 to 1 second"},
        {{script, "--dt", "1e-7"}, "--dt must be from 0.001 to 1 second"},
        {{script, "--dt", "2"}, "--dt must be from 0.001 to 1 second"},
        {{script, "--max-seconds", "1e12"},
         "--max-seconds must be at most 86400 seconds (a day of game time)"},
        {{script, "--skip-to", "99"}, "no row 99 in " + script},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.message;
        // The message has to open the error text, so nothing else may be printed ahead of it.
        EXPECT_TRUE(r.err.starts_with("velorath run: " + c.message + "\n")) << r.err;
        EXPECT_EQ(r.out.find("RowPlaying"), std::string::npos) << r.out;
    }
    // The bounds themselves are fine.
    EXPECT_EQ(run({script, "--dt", "0.001", "--tap-every", "0.001", "--max-seconds", "0.5"}).status, 0);
    // The longest time allowed at the longest frame is at most 86400 steps, so this run at both
    // upper bounds stays short.
    EXPECT_EQ(run({script, "--dt", "1", "--max-seconds", "86400"}).status, 0);
}

TEST(RunCommand, AutoAfterASkipPlaysOnFromTheRowSkippedTo) {
    RunResult r = run({kScripts + "three_rows.json", "--skip-to", "30", "--auto"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto played30 = r.out.find("{\"t\": 0.000, \"event\": \"RowPlaying\", \"row\": 30}");
    ASSERT_NE(played30, std::string::npos) << r.out;
    // The skip takes no game time, so the clock of row 30 starts at 0: 1.5 s until the row is done
    // plus the 2 s wait of auto play puts row 40 at 3.5.
    EXPECT_NE(r.out.find("{\"t\": 3.500, \"event\": \"RowPlaying\", \"row\": 40}", played30),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"event\": \"ScriptEnd\""), std::string::npos);
}

TEST(RunCommand, TraceTextShowsEachCharacterAsItAppears) {
    // Without the option no Label line may appear, since the full transcripts compared above would
    // otherwise be flooded with one for each letter.
    RunResult plain = run({kScripts + "stage_sample.json", "--tap-every", "2", "--max-seconds", "1"});
    EXPECT_EQ(plain.out.find("\"event\": \"Label\""), std::string::npos);
    RunResult traced =
        run({kScripts + "stage_sample.json", "--tap-every", "2", "--max-seconds", "1", "--trace-text"});
    // Typed at 40 characters per second: "T" first, then one more character every frame or two.
    auto first = traced.out.find(
        "{\"t\": 0.050, \"event\": \"Label\", \"object\": \"Narration\", \"visible\": \"T\"}");
    // A letter is due every 0.025 s, or one and a half frames, so letters come one or two frames
    // apart. The first two fall on neighbouring frames, 3 and 4, which print as 0.050 and 0.067.
    auto second = traced.out.find(
        "{\"t\": 0.067, \"event\": \"Label\", \"object\": \"Narration\", \"visible\": \"Th\"}");
    auto full = traced.out.find("\"object\": \"Narration\", \"visible\": \"The pier was empty.\"}");
    EXPECT_NE(first, std::string::npos) << traced.out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, full);
    // Needed besides the comparisons: npos is the largest value, so a missing full text would
    // still count as coming after the second letter.
    EXPECT_NE(full, std::string::npos);
}

// Pictures are looked up in the script's folder, then in the --assets folders, then in the game's content
// folder beside the program, wherever the command is run from; a missing one says where it was looked for.
TEST(RunCommand, AssetsComeFromTheScriptsFolderTheAssetFoldersAndTheGamesContent) {
    const std::filesystem::path root =
        std::filesystem::path(testing::TempDir()) / ("run_assets_" + std::to_string(getpid()));
    // The program is started from `elsewhere`, which holds no pictures, so nothing can be found by
    // way of the current folder.
    const std::filesystem::path chapter = root / "chapter", shared = root / "shared",
                                elsewhere = root / "elsewhere";
    for (const auto& folder : {chapter, shared, elsewhere})
        std::filesystem::create_directories(folder);
    // Both copies have the same contents but different names, each in one folder only, so the name
    // in the event tells which folder was searched successfully.
    std::filesystem::copy_file(kScripts + "bg_pier.png", chapter / "own.png");
    std::filesystem::copy_file(kScripts + "bg_pier.png", shared / "common.png");
    std::string rows;
    int id = 1;
    for (const char* picture : {"own", "common", "bg/harbour_dusk", "nowhere"}) {
        // One row for each picture, numbered from 1, with a comma before all but the first. Every
        // row ends with a line end, so the taps lead through all four lookups.
        rows += std::string(rows.empty() ? "" : ",") + R"({"ID": )" + std::to_string(id++) +
                R"(, "commands": [{"type": "ChangeBackgroundImageCommand", "image": ")" + picture +
                R"("}, {"type": "LineEndCommand"}]})";
    }
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before the program opens it.
    std::ofstream(chapter / "c.json") << R"({"commandBlocks": [)" << rows << "]}";

    const std::string command = "cd " + elsewhere.string() + " && " + VELORATH_BINARY + " run " +
                                (chapter / "c.json").string() + " --assets " + shared.string() +
                                " --tap-every 2 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
    std::vector<std::string> shown;
    std::string warning;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        nlohmann::json event = nlohmann::json::parse(line);
        // A picture that was not found still produces a Background event, with null in place of
        // the name; recording it as "none" keeps its place in the order.
        if (event["event"] == "Background")
            shown.push_back(event["picture"].is_null() ? "none" : event["picture"].get<std::string>());
        if (event["event"] == "Log" && event["level"] == "warning")
            warning = event["text"];
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"own", "common", "bg/harbour_dusk", "none"}));
    // The expected path is resolved through symbolic links and dots, as the program reports its
    // content folder in that form.
    const std::string game =
        std::filesystem::canonical(std::filesystem::path(VELORATH_BINARY).parent_path() / "content").string();
    // The folders are listed in the order they are searched: the script's, the --assets folder,
    // the game's. Reordering the search changes this text.
    EXPECT_EQ(warning, "Missing picture 'nowhere': no nowhere.png in " + chapter.string() + ", " +
                           shared.string() + ", " + game);
    std::filesystem::remove_all(root);
}

TEST(RunCommand, KeysWithoutAPlayerAreWarnedAbout) {
    RunResult withoutUser = run({kScripts + "three_rows.json", "--key", "route=short", "--max-seconds", "1"});
    // The useless option is only warned about on standard error; the run itself goes ahead and
    // succeeds.
    EXPECT_EQ(withoutUser.status, 0);
    EXPECT_EQ(withoutUser.err,
              "--key is given without --user: story keys count only for a logged-in player, so "
              "these do nothing\n");
    RunResult withUser =
        run({kScripts + "three_rows.json", "--user", "u1", "--key", "route=short", "--max-seconds", "1"});
    EXPECT_EQ(withUser.err, "");
}

namespace {

// Keeps transcript order, so index 0 is the earliest such event. Lines that are not JSON are
// passed over instead of throwing, and a name that does not occur gives an empty vector, which has
// no index 0.
std::vector<nlohmann::json> eventsNamed(const std::string& out, const std::string& name) {
    std::vector<nlohmann::json> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        auto event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_discarded() && event.value("event", "") == name)
            found.push_back(event);
    }
    return found;
}

}  // namespace

// The first choice shows 0.5 s into its row and takes presses 1.5 s later.
TEST(RunCommand, ChoicesArePickedInTurnWithTheLastLetterRepeatingAndAffinityDecidesTheBranch) {
    const std::string affinity = std::string(VELORATH_TEST_DATA) + "/affinity";
    // --verbose: the ending is told by a log command, whose lines are information.
    RunResult r = run({kScripts + "choices.json", "--tap-every", "1", "--choose", "R", "--affinity", affinity,
                       "--user", "u1", "--key", "ben_1=1", "--verbose"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto choices = eventsNamed(r.out, "Choice");
    // One letter was given for two choices, so the second can only have been answered by repeating
    // the last letter. The count is asserted because both entries are indexed below.
    ASSERT_EQ(choices.size(), 2u) << r.out;
    // The time is the 0.5 s until the choice shows plus the 1.5 s until it takes presses, so the
    // press lands at 2.000 even though taps come every second.
    EXPECT_NE(r.out.find(R"({"t": 2.000, "event": "Choice", "key": "route", "left": "Harbour", "right": )"
                         R"("Roof", "side": "right", "row": 200})"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(choices[1]["side"], "right");
    EXPECT_EQ(choices[1]["key"], "gift");
    for (const auto& scores : eventsNamed(r.out, "Affinity"))
        EXPECT_EQ(scores["scores"], nlohmann::json::parse("[0, 5]"));
    EXPECT_FALSE(eventsNamed(r.out, "Unlock").empty());
    EXPECT_EQ(eventsNamed(r.out, "Unlock")[0]["key"], "ben_secret");
    EXPECT_EQ(eventsNamed(r.out, "Notice")[0]["text"], "You have unlocked a hidden chapter!");
    EXPECT_NE(r.out.find("\"text\": \"Ben's ending\""), std::string::npos);

    // Left first, then the last letter again; no choice given leaves the first one waiting.
    RunResult left = run({kScripts + "choices.json", "--tap-every", "1", "--choose", "L,R"});
    const auto picked = eventsNamed(left.out, "Choice");
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0]["side"], "left");
    EXPECT_EQ(picked[1]["side"], "right");
    // Without --choose no side is pressed and taps do not pick one, so the time limit is needed to
    // end this run.
    RunResult none = run({kScripts + "choices.json", "--tap-every", "1", "--max-seconds", "10"});
    EXPECT_TRUE(eventsNamed(none.out, "Choice").empty());
    EXPECT_EQ(eventsNamed(none.out, "Stopped")[0]["reason"], "time");
}

TEST(RunCommand, TheNamePromptIsAnsweredByPromptAndTheStoryGoesOn) {
    const std::string script = R"({"id": "name", "commandBlocks": [)"
                               R"({"ID": 1, "commands": [{"type": "ChangeNameCommand"}]},)"
                               R"({"ID": 2, "commands": [{"type": "LineEndCommand"}]}]})";
    ScriptFolder folder({{"name.json", script}});
    RunResult r = run({folder / "name.json", "--prompt", "Robin"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto popups = eventsNamed(r.out, "Popup");
    // Asking for exactly one popup shows that the name was accepted the first time and the prompt
    // did not return.
    ASSERT_EQ(popups.size(), 1u) << r.out;
    EXPECT_EQ(popups[0]["kind"], "PromptPopup");
    EXPECT_EQ(popups[0]["buttons"], nlohmann::json::parse(R"(["Confirm"])"));
    EXPECT_EQ(eventsNamed(r.out, "PopupClosed")[0]["button"], "Confirm");
    const auto rows = eventsNamed(r.out, "RowPlaying");
    // The second row starts only after the prompt in row 1 has been answered, so two rows prove
    // that the story went on.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(eventsNamed(r.out, "Stopped")[0]["reason"], "end");

    // An empty name brings the prompt back every time, and the story waits.
    RunResult empty = run({folder / "name.json", "--prompt", "", "--max-seconds", "2"});
    // An empty value is allowed for --prompt, unlike leaving the value out. Each refused name
    // opens another prompt, giving at least three in 2 s, while the row count stays at 1 because
    // row 1 never finishes.
    EXPECT_GE(eventsNamed(empty.out, "Popup").size(), 3u);
    EXPECT_EQ(eventsNamed(empty.out, "RowPlaying").size(), 1u);
}
