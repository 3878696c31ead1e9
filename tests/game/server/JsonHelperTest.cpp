/*
 * Checks the conversion between lists and JSON text, where a list is written inside an object
 * under "items" and can be cut back to the bare array or read in either form.
 */
#include "game/server/JsonHelper.h"

#include <gtest/gtest.h>

#include "game/account/KeyValuePair.h"

namespace {

TEST(JsonHelper, UnwrapArrayCutsTheCompactWrapperBackToTheBareArray) {
    const std::vector<KeyValuePair> two{{"choice_1", "2"}, {"PLAYERNAME", "Ada \"the\" \xc3\xa9"}};
    const std::string wrapped = JsonHelper::ToJson(two);
    EXPECT_EQ(wrapped, R"({"items":[{"dependency_key":"choice_1","dependency_value":"2"},)"
                       R"({"dependency_key":"PLAYERNAME","dependency_value":"Ada \"the\" )"
                       "\xc3\xa9\"}]}");
    EXPECT_EQ(JsonHelper::UnwrapArray(wrapped),
              R"([{"dependency_key":"choice_1","dependency_value":"2"},)"
              R"({"dependency_key":"PLAYERNAME","dependency_value":"Ada \"the\" )"
              "\xc3\xa9\"}]");
    EXPECT_EQ(JsonHelper::UnwrapArray(JsonHelper::ToJson(std::vector<KeyValuePair>{})), "[]");
    // Without an items array there is nothing to cut out, so the result is empty text, distinct
    // from the "[]" of an empty list.
    EXPECT_EQ(JsonHelper::UnwrapArray("{}"), "");
}

TEST(JsonHelper, ReadsBareAndWrappedArraysAndRefusesOtherShapes) {
    EXPECT_EQ(JsonHelper::WrapArray("[1]"), "{ \"items\": [1]}");
    const auto read =
        JsonHelper::FromJson<KeyValuePair>(R"([{"dependency_key":"a","dependency_value":"1"},{}])");
    ASSERT_TRUE(read);
    // Missing members are read as empty text, so {} still makes an entry, whereas a member of the
    // wrong type refuses the whole list.
    EXPECT_EQ(*read, (std::vector<KeyValuePair>{{"a", "1"}, {"", ""}}));

    const auto wrapped =
        JsonHelper::FromJsonWrapped<KeyValuePair>(JsonHelper::ToJson(*read, /*prettyPrint=*/true));
    EXPECT_EQ(wrapped, read);

    for (const char* bad : {"", "[", "{}", R"({"items": 3})", R"([{"dependency_key": 5}])", "[1]"})
        EXPECT_FALSE(JsonHelper::FromJson<KeyValuePair>(bad)) << bad;
}

}  // namespace
