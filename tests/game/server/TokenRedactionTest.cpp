/*
 * Checks that token values are masked as *** in JSON text, URLs and form fields before the
 * surrounding text is used elsewhere, while all else stays as it was.
 */
#include "game/server/TokenRedaction.h"

#include <gtest/gtest.h>

namespace {

// Only a key that is exactly token counts, even when spelled with an escape, and a value of any
// type is replaced whole. Text that is not JSON passes through, a cut-off value is still masked,
// and an empty string stays empty.
TEST(TokenRedaction, ReplacesEveryTokenValueAndKeepsTheRestOfTheText) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"user_id":"u1","token":"abc123","key_count":3})",
         R"({"user_id":"u1","token":"***","key_count":3})"},
        {R"({ "token" :  "a\"b\\" , "x": 1})", R"({ "token" :  "***" , "x": 1})"},
        {R"([{"a":{"token":12345}},{"token":null}])", R"([{"a":{"token":"***"}},{"token":"***"}])"},
        {R"({"token":{"nested":"secret"},"b":"token"})", R"({"token":"***","b":"token"})"},
        {R"({"\u0074oken":"abc"})", R"({"\u0074oken":"***"})"},
        {R"({"tokens":"keep","my_token":"keep","value":"token"})",
         R"({"tokens":"keep","my_token":"keep","value":"token"})"},
        {"not json at all", "not json at all"},
        {R"({"token":"unterminated)", R"({"token":"***")"},
        {R"({"token":"","user_id":""})", R"({"token":"","user_id":""})"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RedactTokens(in), out) << in;
}

// Only the query is searched: a token in the path or after # stays.
TEST(TokenRedaction, RedactsQueryParametersAndFormFieldsNamedToken) {
    EXPECT_EQ(RedactUrl("http://h/p?user_id=1&token=abc&x=2#token=frag"),
              "http://h/p?user_id=1&token=***&x=2#token=frag");
    EXPECT_EQ(RedactUrl("http://h/p?token=abc"), "http://h/p?token=***");
    EXPECT_EQ(RedactUrl("http://h/p?token=&a=1"), "http://h/p?token=&a=1");
    EXPECT_EQ(RedactUrl("http://h/token=abc"), "http://h/token=abc");
    EXPECT_EQ(RedactForm({{"user_id", "u"}, {"token", "abc"}, {"tokenish", "t"}, {"token", ""}}),
              (engine::FormFields{{"user_id", "u"}, {"token", "***"}, {"tokenish", "t"}, {"token", ""}}));
}

}  // namespace
