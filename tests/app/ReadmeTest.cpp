// The READMEs' sample runs whose output they show, run as a reader would run them from the top of the
// tree: each exits 0 and prints what the README shows. A line "..." in a shown output stands for any
// number of lines. Samples without a shown output may name folders and servers of the reader's own.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    std::string command;             // as the README writes it
    std::vector<std::string> shown;  // the output block after it, if any
    bool hasOutput = false;
};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every `build/src/app/velorath run` line of the ```sh blocks, with the plain ``` block that follows
// its block, when one does.
std::vector<Sample> samples(const std::string& readme) {
    const std::vector<std::string> lines = splitLines(readme);
    std::vector<Sample> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "```sh")
            continue;
        std::vector<std::string> commands;
        // A block that starts a server in the background needs that peer: it is no sample to rerun.
        bool needsPeer = false;
        std::size_t j = i + 1;
        for (; j < lines.size() && lines[j] != "```"; ++j) {
            std::string command = lines[j].substr(0, lines[j].find(" #"));
            // A command continued over several lines reads as one.
            while (command.ends_with("\\") && j + 1 < lines.size() && lines[j + 1] != "```")
                command = command.substr(0, command.size() - 1) + lines[++j];
            while (!command.empty() && command.back() == ' ')
                command.pop_back();
            needsPeer = needsPeer || command.ends_with("&");
            if (command.starts_with("build/src/app/velorath run "))
                commands.push_back(command);
        }
        if (needsPeer)
            commands.clear();
        // The next fenced block, when only prose lies between, is what the block's command prints.
        std::vector<std::string> shown;
        bool hasOutput = false;
        for (std::size_t k = j + 1; k < lines.size() && !lines[k].starts_with("```sh"); ++k) {
            if (lines[k] != "```")
                continue;
            hasOutput = true;
            for (++k; k < lines.size() && lines[k] != "```"; ++k)
                shown.push_back(lines[k]);
            break;
        }
        for (const std::string& command : commands)
            found.push_back({command, commands.size() == 1 ? shown : std::vector<std::string>{},
                             commands.size() == 1 && hasOutput});
        i = j;
    }
    return found;
}

// Whether `actual` is `shown` with each "..." line standing for any run of lines.
bool matches(const std::vector<std::string>& shown, const std::vector<std::string>& actual) {
    std::size_t at = 0;
    bool anchored = true;
    for (std::size_t s = 0; s < shown.size();) {
        if (shown[s] == "...") {
            anchored = false;
            ++s;
            continue;
        }
        std::size_t end = s;
        while (end < shown.size() && shown[end] != "...")
            ++end;
        const std::size_t length = end - s;
        const bool last = end == shown.size();
        auto fits = [&](std::size_t from) {
            if (from + length > actual.size())
                return false;
            for (std::size_t n = 0; n < length; ++n)
                if (actual[from + n] != shown[s + n])
                    return false;
            return true;
        };
        std::size_t from = at;
        if (last && !anchored) {
            if (actual.size() < length)
                return false;
            from = actual.size() - length;
            if (from < at)
                return false;
        }
        if (anchored || last) {
            if (!fits(from))
                return false;
        } else {
            while (from + length <= actual.size() && !fits(from))
                ++from;
            if (from + length > actual.size())
                return false;
        }
        at = from + length;
        if (last && at != actual.size())
            return false;
        anchored = true;
        s = end;
    }
    return shown.empty() || shown.back() == "..." || at == actual.size();
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Readme, ElidedOutputMatchesOnlyWhatItShows) {
    const std::vector<std::string> actual = {"a", "b", "c", "d", "e"};
    EXPECT_TRUE(matches({"a", "...", "e"}, actual));
    EXPECT_TRUE(matches({"...", "b", "c", "...", "e"}, actual));
    EXPECT_TRUE(matches({"a", "b", "c", "d", "e"}, actual));
    EXPECT_TRUE(matches({"a", "..."}, actual));
    EXPECT_FALSE(matches({"a", "...", "d"}, actual));
    EXPECT_FALSE(matches({"b", "...", "e"}, actual));
    EXPECT_FALSE(matches({"a", "...", "c", "b", "...", "e"}, actual));
    EXPECT_FALSE(matches({"a", "b"}, actual));
}

TEST(Readme, SampleRunsPrintWhatTheReadmesShow) {
    int compared = 0;
    for (const char* readme : {"README.md", "content/demo/README.md"}) {
        const std::string text = readFile(std::string(VELORATH_SOURCE_DIR) + "/" + readme);
        ASSERT_FALSE(text.empty()) << readme;
        for (const Sample& sample : samples(text)) {
            if (!sample.hasOutput)
                continue;
            SCOPED_TRACE(std::string(readme) + ": " + sample.command);
            const std::string command =
                "cd '" + std::string(VELORATH_SOURCE_DIR) + "' && '" + VELORATH_BINARY + "'" +
                sample.command.substr(std::string("build/src/app/velorath").size()) + " 2>/dev/null";
            FILE* pipe = popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            std::string output;
            std::array<char, 4096> buffer;
            while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
                output.append(buffer.data(), n);
            const int status = pclose(pipe);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ++compared;
            EXPECT_TRUE(matches(sample.shown, splitLines(output))) << "it printed:\n" << output;
        }
    }
    EXPECT_GE(compared, 1) << "no README shows a sample run's output";
}
