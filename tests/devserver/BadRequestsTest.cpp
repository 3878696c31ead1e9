// Requests the game would never send: missing or repeated fields, values that try to change what a
// statement does, values far beyond their bounds, bodies over the limit. Each is refused or stored as
// the plain text it is, and no other account changes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

using json = nlohmann::ordered_json;

// The values aim at different ways of building a statement from text: the first closes a
// single-quoted string, the second a double-quoted one, the third widens a match with LIKE, and
// the fourth has no quote, for a number pasted in bare. The first two are used again below as text
// to be stored.
const std::vector<std::string> sqlValues = {
    "'; DROP TABLE accounts; --",
    "\" OR 1=1 --",
    "x' OR user_id LIKE '%",
    "1; UPDATE accounts SET key_count = 999999",
};

struct EndpointCase {
    std::string endpoint;
    Fields fields;  // a valid request for the account, in the game's order
};

class BadRequestsTest : public ::testing::Test {
protected:
    // Two accounts are made: account sends the bad requests, and victim stands by to show damage.
    // The victim gets a chapter record (book 1, chapter 1, index 9) and the story key route,
    // because a statement that deleted or overwrote rows would leave no trace in an empty account.
    // The snapshot comes last, so it holds that save.
    void SetUp() override {
        account = harness.NewAccount();
        victim = harness.NewAccount("fb-victim");
        Fields save = harness.Auth(victim);
        save.insert(save.end(),
                    {{"book_id", "1"},
                     {"chapter_id", "1"},
                     {"chapter_index", "9"},
                     {"game_name", "velorath"},
                     {"dependency_data", R"([{"dependency_key":"route","dependency_value":"a"}])"}});
        ASSERT_EQ(harness.Post("book/updateBookStatus", ServerHarness::With(save)).status, 200);
        victimBefore = Snapshot(victim);
    }

    // The account as the server holds it, without what a login itself changes.
    json Snapshot(const Account& who) {
        // The state is read through a real login, so it is what a client would see, and each
        // snapshot is itself a request to the server.
        json state = harness.Login(who);
        state.erase("login_date");
        state.erase("is_first_login");
        return state;
    }

    // Builds one request per endpoint with the account's credentials, for the tests to copy and
    // spoil. Each has to be acceptable as it stands: if one were refused already, a refusal would
    // prove nothing about the field a test changed. An endpoint added here is picked up by the
    // missing-field, statement-text and megabyte tests.
    std::vector<EndpointCase> ValidRequests() const {
        auto auth = [&](Fields more) {
            Fields fields = harness.Auth(account);
            fields.insert(fields.end(), more.begin(), more.end());
            return ServerHarness::With(fields);
        };
        return {
            {"forceUpgrade", ServerHarness::With({})},
            {"acc/getAccount", ServerHarness::With({{"user_id", account.userId}, {"facebook_id", ""}})},
            {"getGameConfig", auth({})},
            {"book/getBookList", auth({})},
            {"book/updateBookStatus",
             auth({{"book_id", "1"},
                   {"chapter_id", "2"},
                   {"chapter_index", "5"},
                   {"game_name", "velorath"},
                   {"dependency_data", R"([{"dependency_key":"k","dependency_value":"v"}])"}})},
            {"book/updateUserAction", auth({{"book_id", "1"},
                                            {"chapter_id", "1"},
                                            {"action_type", "book_start"},
                                            {"action_content", ""},
                                            {"price", "0"}})},
            {"updateDailyReward", auth({})},
        };
    }

    void ExpectVictimUnchanged(const std::string& after) {
        EXPECT_EQ(Snapshot(victim), victimBefore) << "after " << after;
    }

    ServerHarness harness;
    Account account;
    Account victim;
    json victimBefore;
};

TEST_F(BadRequestsTest, EveryMissingFieldIsRefusedWith400) {
    for (const EndpointCase& c : ValidRequests()) {
        for (std::size_t drop = 0; drop < c.fields.size(); ++drop) {
            Fields fields = c.fields;
            std::string name = fields[drop].first;
            fields.erase(fields.begin() + static_cast<long>(drop));
            // The four chapter fields of a save may be left out together, not one by one.
            Reply reply = harness.Post(c.endpoint, fields);
            // The refusal has to show twice, as the HTTP status and as status_code in the body;
            // the default 0 makes a body without that member fail the second check.
            EXPECT_EQ(reply.status, 400) << c.endpoint << " without " << name << ": " << reply.body;
            EXPECT_EQ(reply.json.value("status_code", 0), 400) << c.endpoint << " without " << name;
        }
    }
    ExpectVictimUnchanged("missing fields");
    // A save with one field missing must not leave a chapter record made from the fields that did
    // arrive.
    EXPECT_EQ(Snapshot(account)["bookStatusData"], json::array());
}

TEST_F(BadRequestsTest, StatementTextInEveryFieldIsRefusedOrStoredAsPlainText) {
    for (const std::string& value : sqlValues) {
        for (const EndpointCase& c : ValidRequests()) {
            for (std::size_t field = 0; field < c.fields.size(); ++field) {
                Fields fields = c.fields;
                fields[field].second = value;
                Reply reply = harness.Post(c.endpoint, fields);
                std::string what = c.endpoint + " with " + fields[field].first + " = " + value;
                ASSERT_TRUE(reply.answered) << what;
                // A refusal is either an HTTP 400 or a body with status_code 101, whatever its
                // HTTP status. Acceptance asks for a 200 and an object without status_code, so an
                // error body with another code sent under a 200 counts as neither and fails.
                bool refused = reply.status == 400 || reply.json.value("status_code", 0) == 101;
                bool accepted =
                    reply.status == 200 && reply.json.is_object() && !reply.json.contains("status_code");
                EXPECT_TRUE(refused || accepted) << what << ": " << reply.body;
            }
        }
    }
    ExpectVictimUnchanged("statement text");

    // What the server keeps as text comes back exactly as it was sent.
    const std::string text = sqlValues[0];
    // Book 3 does not occur in the requests above, so the record looked for below has to come from
    // this save.
    Fields save = harness.Auth(account);
    // One object in an array. dump() escapes the double quote in the second value, so the text
    // passes through JSON and the form encoding and must come out of both unchanged.
    json keys = json::array({{{"dependency_key", text}, {"dependency_value", sqlValues[1]}}});
    save.insert(save.end(), {{"book_id", "3"},
                             {"chapter_id", "1"},
                             {"chapter_index", "1"},
                             {"game_name", text},
                             {"dependency_data", keys.dump()}});
    ASSERT_EQ(harness.Post("book/updateBookStatus", ServerHarness::With(save)).status, 200);
    Fields action = harness.Auth(account);
    action.insert(action.end(), {{"book_id", "3"},
                                 {"chapter_id", "1"},
                                 {"action_type", "book_start"},
                                 {"action_content", text},
                                 {"price", "0"}});
    ASSERT_EQ(harness.Post("book/updateUserAction", ServerHarness::With(action)).status, 200);
    Reply login = harness.Post("acc/getAccount", {{"user_id", account.userId},
                                                  {"facebook_id", text},
                                                  {"app_version", "1.0.4"},
                                                  {"platform_type", "a"},
                                                  {"language_code", "en'--"}});
    json state = login.json;
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(state["facebook_id"], text);
    EXPECT_EQ(state["language_code"], "en'--");
    bool foundRecord = false;
    for (const json& record : state["bookStatusData"])
        foundRecord |= record["book_id"] == 3 && record["game_name"] == text;
    EXPECT_TRUE(foundRecord);
    // Actions are listed oldest first, so the one just sent is at the back, after those the loop
    // got accepted.
    EXPECT_EQ(state["actionData"].back()["action_content"], text);
    bool foundKey = false;
    for (const json& key : state["bookDependencyData"])
        foundKey |= key["dependency_key"] == text && key["dependency_value"] == sqlValues[1];
    EXPECT_TRUE(foundKey);
    ExpectVictimUnchanged("plain text");
}

// One field at a time grows to 1,048,576 bytes. The answer must be 413 and not 400: the size of
// the whole body decides, before a field's own bound comes into it.
TEST_F(BadRequestsTest, AMegabyteInEveryFieldIsRefused) {
    const std::string huge(1024 * 1024, 'x');
    for (const EndpointCase& c : ValidRequests()) {
        for (std::size_t field = 0; field < c.fields.size(); ++field) {
            Fields fields = c.fields;
            fields[field].second = huge;
            Reply reply = harness.Post(c.endpoint, fields);
            EXPECT_EQ(reply.status, 413) << c.endpoint << " with a megabyte in " << fields[field].first;
        }
    }
    ExpectVictimUnchanged("megabyte values");
}

// These values are far smaller than the body limit, so the 400 has to come from the field's own
// check. Each case must name its endpoint and field exactly as ValidRequests spells them, since
// that is how the request to change is found.
TEST_F(BadRequestsTest, FieldsBeyondTheirOwnBoundAreRefused) {
    struct Case {
        std::string endpoint;
        std::string field;
        std::size_t bytes;
    };
    // Apart from price, each length is one more than a power of two, 65 being 64 + 1 and 4097
    // being 4096 + 1. For price, twelve digits make 111111111111, which does not fit in 32 bits.
    // The filler is a digit so that it can stand in a number as well as in text.
    const Case cases[] = {
        {"getGameConfig", "user_id", 65},
        {"getGameConfig", "token", 129},
        {"getGameConfig", "app_version", 33},
        {"acc/getAccount", "facebook_id", 129},
        {"book/updateBookStatus", "game_name", 257},
        {"book/updateUserAction", "action_content", 4097},
        {"book/updateUserAction", "price", 12},
    };
    for (const Case& c : cases) {
        for (EndpointCase valid : ValidRequests()) {
            if (valid.endpoint != c.endpoint)
                continue;
            for (auto& [name, value] : valid.fields)
                if (name == c.field)
                    value = std::string(c.bytes, '1');
            Reply reply = harness.Post(c.endpoint, valid.fields);
            EXPECT_EQ(reply.status, 400) << c.endpoint << " " << c.field << ": " << reply.body;
        }
    }
    ExpectVictimUnchanged("long fields");
}

// The bodies are put together by hand, because a form encoder would not produce a broken escape or
// a bare name. Each starts from valid credentials and then goes wrong in one respect.
TEST_F(BadRequestsTest, MalformedBodiesAndValuesAreRefusedWith400) {
    std::string auth = FormEncode(harness.Auth(account));
    std::string common = "&app_version=1.0.4&platform_type=a&language_code=en";
    std::string actionBase = auth + common + "&action_content=&price=0";
    // Some of the number cases are close calls. %2B1 decodes to +1, while a bare +1 decodes to a
    // blank and 1, since + stands for a space in a form. 4294967297 is 2^32 + 1, so cutting it to
    // 32 bits would give 1, a valid book, and the action would be taken.
    struct Case {
        const char* what;
        std::string endpoint;
        std::string body;
    };
    // For story keys, FormEncode gets one field with an empty name, which gives = and the encoded
    // value; substr(1) drops the = so that the value can follow dependency_data=. The half record
    // has book_id and chapter_id but no chapter_index or game_name. The nested arrays come to
    // 40,000 bytes, which must be refused with 400 for their shape and not with 413 for their
    // size. The overlong form %c0%af spells a slash in two bytes where one is enough.
    const Case cases[] = {
        {"a broken escape", "getGameConfig", auth + common + "&x=%zz"},
        {"a cut escape", "getGameConfig", auth + common + "&x=%4"},
        {"a field given twice", "getGameConfig", auth + common + "&token=" + account.token},
        {"a field without =", "getGameConfig", auth + common + "&oops"},
        {"a value that is not UTF-8", "getGameConfig",
         auth + "&app_version=%ff%fe&platform_type=a&language_code=en"},
        {"an overlong UTF-8 form", "getGameConfig",
         auth + "&app_version=%c0%af&platform_type=a&language_code=en"},
        {"too many fields", "getGameConfig",
         [&] {
             // The names f0 to f39 are all different, so the refusal cannot come from the check
             // for a field given twice.
             std::string body = auth + common;
             for (int i = 0; i < 40; ++i)
                 body += "&f" + std::to_string(i) + "=1";
             return body;
         }()},
        {"a number with a fraction", "book/updateUserAction",
         actionBase + "&book_id=1.5&chapter_id=1&action_type=book_start"},
        {"a number with a plus", "book/updateUserAction",
         actionBase + "&book_id=%2B1&chapter_id=1&action_type=book_start"},
        {"a number with a blank", "book/updateUserAction",
         actionBase + "&book_id=+1&chapter_id=1&action_type=book_start"},
        {"a number past 32 bits", "book/updateUserAction",
         actionBase + "&book_id=4294967297&chapter_id=1&action_type=book_start"},
        {"a negative book", "book/updateUserAction",
         actionBase + "&book_id=-1&chapter_id=1&action_type=book_start"},
        {"chapter 0", "book/updateUserAction", actionBase + "&book_id=1&chapter_id=0&action_type=book_start"},
        {"an unknown action", "book/updateUserAction",
         actionBase + "&book_id=1&chapter_id=1&action_type=book_steal"},
        {"half a chapter record", "book/updateBookStatus",
         auth + common + "&book_id=1&chapter_id=1&dependency_data="},
        {"keys that are not JSON", "book/updateBookStatus", auth + common + "&dependency_data=%5B%7B"},
        {"keys that are an object", "book/updateBookStatus", auth + common + "&dependency_data=%7B%7D"},
        {"a key that is a number", "book/updateBookStatus",
         auth + common + "&dependency_data=" +
             FormEncode({{"", R"([{"dependency_key":1,"dependency_value":"a"}])"}}).substr(1)},
        {"a key without a value", "book/updateBookStatus",
         auth + common + "&dependency_data=" + FormEncode({{"", R"([{"dependency_key":"a"}])"}}).substr(1)},
        {"keys nested deep", "book/updateBookStatus",
         auth + common + "&book_id=1&chapter_id=1&chapter_index=1&game_name=v&dependency_data=" +
             std::string(20000, '[') + std::string(20000, ']')},
        {"a key name past its bound", "book/updateBookStatus",
         auth + common + "&dependency_data=" +
             FormEncode(
                 {{"", json::array({{{"dependency_key", std::string(257, 'k')}, {"dependency_value", "v"}}})
                           .dump()}})
                 .substr(1)},
    };
    for (const Case& c : cases) {
        Reply reply = harness.PostRaw(std::string(endpointPrefix) + c.endpoint, c.body);
        EXPECT_EQ(reply.status, 400) << c.what << ": " << reply.body;
        EXPECT_EQ(reply.json.value("status_code", 0), 400) << c.what;
    }
    // A refused save must leave nothing behind, not even its good half: the deeply nested case
    // carries a complete chapter record beside its bad keys, and that record must not be stored
    // either.
    json state = Snapshot(account);
    EXPECT_EQ(state["bookStatusData"], json::array());
    EXPECT_EQ(state["bookDependencyData"], json::array());
    EXPECT_EQ(state["actionData"], json::array());
    ExpectVictimUnchanged("malformed bodies");
}

TEST_F(BadRequestsTest, BodiesThatAreNotFormsOrGoWhereNoEndpointIsAreRefused) {
    std::string body = FormEncode(ServerHarness::With(harness.Auth(account)));
    // The last type has one letter too many, so matching the start of the name is not enough. The
    // accepted types below show that letter case and a charset parameter make no difference.
    for (const char* type : {"application/json", "text/plain", "application/x-www-form-urlencodedx"})
        EXPECT_EQ(harness.PostRaw(std::string(endpointPrefix) + "getGameConfig", body, type).status, 400)
            << type;
    for (const char* type :
         {"application/x-www-form-urlencoded; charset=UTF-8", "Application/X-WWW-Form-URLEncoded"})
        EXPECT_EQ(harness.PostRaw(std::string(endpointPrefix) + "getGameConfig", body, type).status, 200)
            << type;

    Reply unknown = harness.PostRaw(std::string(endpointPrefix) + "giveHearts", body);
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.json.value("status_code", 0), 404);

    httplib::Client client("127.0.0.1", harness.Server().Port());
    client.set_tcp_nodelay(true);  // as the game's HTTP client does
    auto get = client.Get(std::string(endpointPrefix) + "getGameConfig");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    auto put =
        client.Put(std::string(endpointPrefix) + "getGameConfig", body, "application/x-www-form-urlencoded");
    ASSERT_TRUE(put);
    EXPECT_GE(put->status, 400);
}

TEST_F(BadRequestsTest, BodiesOverTheLimitGet413WithOrWithoutALength) {
    std::string over = FormEncode(harness.Auth(account)) + "&dependency_data=" + std::string(300 * 1024, 'x');
    Reply withLength = harness.PostRaw(std::string(endpointPrefix) + "book/updateBookStatus", over);
    EXPECT_EQ(withLength.status, 413);
    EXPECT_EQ(withLength.json.value("status_code", 0), 413);

    // Sent in chunks, the body has no length to refuse up front; the server stops reading at the limit.
    std::string request =
        "POST " + std::string(endpointPrefix) +
        "book/updateBookStatus HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes are in hex: 4000 is 16,384 bytes, and 20 chunks make 327,680, more than the body
    // refused above. The empty chunk after the loop ends the body properly, so its size is what is
    // wrong with the request.
    for (int i = 0; i < 20; ++i)
        request += "4000\r\n" + std::string(0x4000, 'y') + "\r\n";
    request += "0\r\n\r\n";
    std::string raw = RawExchange(harness.Server().Port(), request);
    EXPECT_EQ(raw.rfind("HTTP/1.1 413", 0), 0u) << raw.substr(0, 200);
    ExpectVictimUnchanged("large bodies");
}

}  // namespace
}  // namespace devserver::testing
