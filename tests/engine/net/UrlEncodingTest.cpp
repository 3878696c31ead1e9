/*
 * Compares percent-encoded strings and an encoded form with their exact expected text, from a
 * table of cases and two literal field lists.
 */
#include "engine/net/UrlEncoding.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(UrlEncoding, KeepsUnreservedAndPercentEncodesEveryOtherByte) {
    struct Case {
        // Held as std::string so that the row with an embedded zero keeps its 8 bytes.
        std::string text, encoded;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"two words", "two%20words"},
        {"a+b&c=d/e?f#g%", "a%2Bb%26c%3Dd%2Fe%3Ff%23g%25"},
        {"été", "%C3%A9t%C3%A9"},
        {"\xF0\x9F\x92\x95", "%F0%9F%92%95"},
        {std::string("nul\0byte", 8), "nul%00byte"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(c.text), c.encoded) << c.text;
}

TEST(UrlEncoding, FormKeepsFieldOrderRepeatsAndEmptyParts) {
    EXPECT_EQ(EncodeForm({{"zeta", "1"}, {"alpha", "x y"}, {"", ""}, {"zeta", "2"}, {"k", ""}}),
              "zeta=1&alpha=x%20y&=&zeta=2&k=");
    EXPECT_EQ(EncodeForm({}), "");
}
