/*
 * Checks how account ids and tokens are made and compared. Freshly made values must have the right
 * shape and not repeat over 200 rounds, malformed ids must be refused, and tokens must match only
 * when equal at full length.
 */
#include "devserver/Secrets.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devserver/ServerHarness.h"

namespace devserver {
namespace {

using testing::IsHexToken;
using testing::IsVersion4Uuid;

TEST(SecretsTest, UserIdsAreVersion4UuidsAndTokens64HexDigits) {
    std::set<std::string> ids, tokens;
    for (int i = 0; i < 200; ++i) {
        auto id = NewUserId();
        auto token = NewToken();
        ASSERT_TRUE(id && token);
        EXPECT_TRUE(IsVersion4Uuid(*id)) << *id;
        EXPECT_TRUE(IsUserId(*id));
        EXPECT_TRUE(IsHexToken(*token)) << *token;
        ids.insert(*id);
        tokens.insert(*token);
    }
    EXPECT_EQ(ids.size(), 200u);
    EXPECT_EQ(tokens.size(), 200u);
}

TEST(SecretsTest, IsUserIdTakesOnlyTheUuidShape) {
    // Beside the empty, numeric and quoted texts, the near misses are upper case, one digit short,
    // one digit over, and an x in place of the first hyphen.
    for (const char* text :
         {"", "42", "0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5b-d9cb-469f-a165-70867728950",
          "0f8fad5b-d9cb-469f-a165-70867728950e0", "0f8fad5bxd9cb-469f-a165-70867728950e", "' OR 1=1 --"})
        EXPECT_FALSE(IsUserId(text)) << text;
    EXPECT_TRUE(IsUserId("0f8fad5b-d9cb-469f-a165-70867728950e"));
}

TEST(SecretsTest, TokensMatchOnlyWhenEqualInFull) {
    std::string token(64, 'a');
    EXPECT_TRUE(TokensEqual(token, token));
    // Lengths 63 and 65 catch a comparison that stops at the shorter string.
    EXPECT_FALSE(TokensEqual(token, std::string(63, 'a')));
    EXPECT_FALSE(TokensEqual(token, token + "a"));
    EXPECT_FALSE(TokensEqual(token, std::string(63, 'a') + "b"));
    EXPECT_FALSE(TokensEqual(token, ""));
    EXPECT_FALSE(TokensEqual("", ""));  // an account without a token opens to nobody
}

}  // namespace
}  // namespace devserver
