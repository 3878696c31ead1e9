/*
 * Writes events through a transcript into a string and parses the last line back, to check that
 * numbers survive the trip through text. The clock is a lambda over a local variable, so the test
 * sets the time of each event itself.
 */
#include "app/Transcript.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

// Needs text that ends in a newline. Removing it lets rfind find the break before the last line.
// With a single line rfind returns npos, and npos + 1 wraps to 0, which takes the whole text.
nlohmann::json lastLine(const std::ostringstream& out) {
    std::string text = out.str();
    text.pop_back();
    return nlohmann::json::parse(text.substr(text.rfind('\n') + 1));
}

}  // namespace

TEST(Transcript, NumbersReadBackAsTheSameValue) {
    double now = 0;
    std::ostringstream out;
    Transcript transcript(out, [&now] { return now; });
    const float floats[] = {0.1f,
                            1e38f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::denorm_min(),
                            -2.0500002f,
                            1.0f / 3};
    const double doubles[] = {
        0.1,     1e308,  std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
        1.0 / 3, -1e-300};
    for (float value : floats) {
        transcript.Event("Number").Add("value", value);
        const nlohmann::json line = lastLine(out);
        EXPECT_EQ(line["value"].get<float>(), value) << line.dump();
    }
    for (double value : doubles) {
        transcript.Event("Number").Add("value", value);
        EXPECT_EQ(lastLine(out)["value"].get<double>(), value) << out.str();
    }
    // Floats print as floats: 0.1f is "0.1", not the 17 digits of its double.
    EXPECT_NE(out.str().find("{\"t\": 0.000, \"event\": \"Number\", \"value\": 0.1}\n"), std::string::npos);
    // JSON has no infinity, so the value is written as null and the line still parses.
    transcript.Event("Number").Add("value", std::numeric_limits<double>::infinity());
    EXPECT_TRUE(lastLine(out)["value"].is_null());

    // Times keep three decimals, however large.
    now = 1.0 / 3;
    transcript.Event("Tick");
    EXPECT_TRUE(out.str().ends_with("{\"t\": 0.333, \"event\": \"Tick\"}\n"));
    // 1e308 has 309 digits before the decimal point, so a short fixed buffer for the time would
    // not do.
    now = 1e308;
    transcript.Event("Tick");
    EXPECT_EQ(lastLine(out)["t"].get<double>(), 1e308);
    EXPECT_TRUE(out.str().ends_with(".000, \"event\": \"Tick\"}\n"));
}
