/*
 * Checks that a form body is decoded into named fields, and that a body with a fault is refused
 * whole, with a message that says what kind of fault it was. The UTF-8 check is also tested by
 * itself.
 */
#include "devserver/Form.h"

#include <gtest/gtest.h>

#include <string>

namespace devserver {
namespace {

TEST(FormTest, DecodesFieldsInTheFormEncoding) {
    std::string fault;
    // The && leaves an empty piece, which is skipped and is no fault. Find tells a field sent
    // empty, a pointer to empty text, from one not sent, a null pointer.
    auto form = Form::Parse(
        "user_id=&token=ab%2Bc&name=Ann+Lee&empty=&&json=%5B%7B%22k%22%3A1%7D%5D&utf=%C3%A9", fault);
    ASSERT_TRUE(form) << fault;
    EXPECT_EQ(*form->Find("user_id"), "");
    EXPECT_EQ(*form->Find("token"), "ab+c");
    EXPECT_EQ(*form->Find("name"), "Ann Lee");
    EXPECT_EQ(*form->Find("json"), R"([{"k":1}])");
    EXPECT_EQ(*form->Find("utf"), "\xC3\xA9");
    EXPECT_EQ(form->Find("missing"), nullptr);
    EXPECT_TRUE(Form::Parse("", fault));
}

TEST(FormTest, RefusesWhatCannotBeReadOneWay) {
    struct Case {
        const char* body;
        const char* fault;
    };
    const Case cases[] = {
        {"a=%zz", "percent escape"},     {"a=%4", "percent escape"},   {"a=%", "percent escape"},
        {"a=1&a=2", "given twice"},      {"a=1&b", "without a value"}, {"=1", "field name"},
        {"a=%ff", "not UTF-8"},          {"a=%C0%AF", "not UTF-8"},  // an overlong '/'
        {"a=%ED%A0%80", "not UTF-8"},                                // a surrogate
        {"a=%F4%90%80%80", "not UTF-8"},                             // past U+10FFFF
        {"a=%E2%82", "not UTF-8"},                                   // cut short
        {"%ff=1", "field name"},
    };
    for (const Case& c : cases) {
        std::string fault;
        EXPECT_FALSE(Form::Parse(c.body, fault)) << c.body;
        EXPECT_NE(fault.find(c.fault), std::string::npos) << c.body << ": " << fault;
    }
    std::string many;
    // The loop runs to maxFields inclusive and so makes one field too many; the & at the end adds
    // none.
    for (std::size_t i = 0; i <= Form::maxFields; ++i)
        many += "f" + std::to_string(i) + "=1&";
    std::string fault;
    EXPECT_FALSE(Form::Parse(many, fault));
    EXPECT_FALSE(Form::Parse(std::string(Form::maxNameBytes + 1, 'n') + "=1", fault));
}

// The message may end up in a log, so it must not repeat even a field's name.
TEST(FormTest, FaultsQuoteNothingOfTheBody) {
    std::string fault;
    EXPECT_FALSE(Form::Parse("secret123=1&secret123=2", fault));
    EXPECT_EQ(fault.find("secret123"), std::string::npos) << fault;
}

TEST(FormTest, Utf8AcceptsEveryWellFormedLength) {
    EXPECT_TRUE(IsUtf8("plain"));
    EXPECT_TRUE(IsUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
    // The length is given because a string built from the bare literal would end at the zero byte.
    EXPECT_TRUE(IsUtf8(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace devserver
