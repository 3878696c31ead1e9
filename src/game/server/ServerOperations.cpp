/*
 * Turns server replies into operation flags and stored game state. The constructors issue their
 * request at once and hand over callbacks made by bind, except for the login, which listens to the
 * account's events instead. Reply text is parsed without exceptions, read into a record or applied
 * to the configuration, the catalogue or the account, and then summed up in the flags. Each
 * handler sets apiDone on its failure paths too, because waiting ends on nothing else. The outcome
 * flags mean something only once apiDone is set.
 */
#include "game/server/ServerOperations.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/Platform.h"
#include "game/account/BookList.h"
#include "game/account/GameConfig.h"
#include "game/account/PlayerAccount.h"
#include "game/account/RecordJson.h"
#include "game/server/Endpoints.h"

namespace {

// The version and configuration replies may come as a JSON array holding the object. Blanks around the
// text are dropped first: a server that ends its reply with a newline would otherwise have the newline
// cut instead of the closing bracket, and no reply of it would ever read.
std::string_view dropBrackets(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks alone has to be caught here, since substr throws when it starts at npos. For
    // two blanks, "[{}]" and a newline, first is 2 and the last non-blank is 5, so 5 - 2 + 1 = 4
    // characters stay.
    text = first == std::string_view::npos ? std::string_view()
                                           : text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // Only the opening bracket is checked; the last character is cut whatever it is. "[{...}]"
    // gives "{...}", while "[]" and a lone "[" give empty text, which does not parse. An array of
    // two objects leaves "{...},{...}", which does not parse either.
    if (!text.empty() && text.front() == '[')
        return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
    return text;
}

// Malformed text gives a discarded value instead of an exception. Such a value is not an object,
// so readRecord refuses it like any other wrong shape.
nlohmann::json parse(std::string_view text) {
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

// A record read from a reply that must be a JSON object, field by field: a mistyped field keeps its
// initial value with a warning. Nothing for anything but an object.
template <class R>
std::optional<R> readRecord(std::string_view owner, std::string_view text) {
    const nlohmann::json value = parse(text);
    R record{};
    // Anything but an object is refused with a warning there.
    if (!recordjson::ApplyRecordReply(owner, value, record))
        return std::nullopt;
    return record;
}

// One dot-separated part as a number; nothing for a missing part or one that is not plain digits.
std::optional<long long> versionPart(std::string_view version, int index) {
    // Skips one dot per index: for "1.10.2" and index 1, start moves to 2, the next dot is at 4,
    // and the part is "10". The last part has no dot after it and runs to the end of the text.
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) {
        const std::size_t dot = version.find('.', start);
        if (dot == std::string_view::npos)
            return std::nullopt;
        start = dot + 1;
    }
    const std::size_t dot = version.find('.', start);
    const std::string_view part =
        version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    long long value = 0;
    const char* end = part.data() + part.size();
    auto [ptr, ec] = std::from_chars(part.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr must have reached the end:
    // "3b" is refused rather than read as 3. A number too large for long long is refused through
    // ec.
    if (part.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

}  // namespace

// Finishes the operation as failed. Without apiDone a task awaiting it would go on waiting after a
// transport failure.
void EndpointOperation::onError(const std::string& error) {
    engine::Log::Error(error);
    apiSuccess = false;
    apiDone = true;
}

Operation_CheckGameVersion::Operation_CheckGameVersion() {
    API_ForceUpgrade::Call(bind(&Operation_CheckGameVersion::onReply),
                           bind(&Operation_CheckGameVersion::onError));
}

bool Operation_CheckGameVersion::VersionSupported(std::string_view application, std::string_view required) {
    // The first part that differs decides: "1.10.0" against "1.9.5" is supported because 10 > 9,
    // though as text it would sort lower. Anything after a third dot is not looked at.
    for (int i = 0; i < 3; ++i) {
        const auto have = versionPart(application, i);
        const auto need = versionPart(required, i);
        if (!have || !need)
            return true;
        if (*have != *need)
            return *have >= *need;
    }
    return true;
}

void Operation_CheckGameVersion::onReply(const std::string& text) {
    const auto response =
        readRecord<API_ForceUpgrade::Response>("Operation_CheckGameVersion", dropBrackets(text));
    apiDone = true;
    // On an unreadable reply serverAvailable and versionSupported keep their initial true, so they
    // say something about the server only when apiSuccess is true.
    if (!response) {
        apiSuccess = false;
        return;
    }
    apiSuccess = true;
    serverAvailable = !response->is_maintenance;
    // Every platform but iOS takes the Android version.
    const std::string& required = engine::CurrentPlatform() == engine::RuntimePlatform::IOS
                                      ? response->ios_version
                                      : response->aos_version;
    versionSupported = VersionSupported(APICaller::AppVersion(), required);
}

Operation_Login::Operation_Login(const std::string& userID, const std::string& facebookID)
    : account(PlayerAccount::Instance()) {
    // Without an account no event could ever report an outcome, so the operation finishes as
    // failed right away.
    if (!account) {
        finish(false);
        return;
    }
    // Both listeners are in place before Login is called, so an outcome raised during that call is
    // not missed. They capture this directly, without the lifetime check bind gives, which is why
    // the destructor has to remove them.
    successListener =
        account->loginSuccess.Add([this](PlayerAccount*, const loginEventArgs&) { finish(true); });
    failedListener =
        account->loginFailed.Add([this](PlayerAccount*, const loginEventArgs&) { finish(false); });
    account->Login(userID, facebookID);
}

Operation_Login::~Operation_Login() {
    unsubscribe();
}

// The first outcome settles the operation: both listeners go, so a later login on the same account
// cannot change its flags.
void Operation_Login::finish(bool success) {
    loginSuccess = success;
    apiDone = true;
    unsubscribe();
}

// Runs from finish and again from the destructor. An id of 0 means not subscribed, and clearing
// both ids makes the second run do nothing.
void Operation_Login::unsubscribe() {
    if (PlayerAccount* owner = account.Get()) {
        if (successListener)
            owner->loginSuccess.Remove(successListener);
        if (failedListener)
            owner->loginFailed.Remove(failedListener);
    }
    successListener = failedListener = 0;
}

Operation_GetGameConfigs::Operation_GetGameConfigs(const std::string& userID, const std::string& token) {
    API_GetGameConfig::Call(userID, token, bind(&Operation_GetGameConfigs::onReply),
                            bind(&Operation_GetGameConfigs::onError));
}

void Operation_GetGameConfigs::onReply(const std::string& text) {
    GameConfig* config = GameConfig::Instance();
    const nlohmann::json value = parse(dropBrackets(text));
    // The value is handed over even when parsing failed; success is judged below by the server
    // time the configuration then holds.
    if (config)
        config->ApplyJson(value);
    apiDone = true;
    // Read after the reply was applied: an earlier load in this run keeps a server time.
    apiSuccess = config && !config->ServerTime().empty();
}

Operation_GetBookList::Operation_GetBookList(const std::string& userID, const std::string& token) {
    API_GetBookList::Call(userID, token, bind(&Operation_GetBookList::onReply),
                          bind(&Operation_GetBookList::onError));
}

void Operation_GetBookList::onReply(const std::string& text) {
    BookList* catalogue = BookList::Instance();
    const nlohmann::json value = parse(text);
    const bool applied = catalogue && catalogue->ApplyJson(value);
    apiDone = true;
    // applied is false when there is no catalogue, so the short circuit also guards the pointer. A
    // list without categories counts as failed although ApplyJson has already run on the
    // catalogue.
    apiSuccess = applied && catalogue->category_list && !catalogue->category_list->empty();
    // The player only sees the network alert come back; the log says why.
    if (applied && !apiSuccess)
        engine::Log::Warning("[Operation_GetBookList] The book list has no category; it is asked for again");
}

void ResultOperation::onReply(const std::string& text) {
    const auto response = readRecord<ResultResponse>("ResultOperation", text);
    apiDone = true;
    apiSuccess = response.has_value();
    // When the reply does not decode, result stays empty and resultCode stays 0.
    if (response) {
        result = response->result;
        resultCode = response->result_code;
    }
}

namespace {

// The start, restart and completion requests differ only in the action type; content and price are
// sent empty and 0. Designated initialisers must follow the order in which UserAction declares its
// fields.
UserAction chapterAction(std::int32_t book_id, std::int32_t chapter_id, UserActionType type) {
    return UserAction{
        .book_id = book_id, .chapter_id = chapter_id, .action_type = type, .action_content = "", .price = 0};
}

}  // namespace

Operation_StartChapter::Operation_StartChapter(const std::string& userID, const std::string& token,
                                               std::int32_t book_id, std::int32_t chapter_id) {
    // The inherited handlers are named through the derived class because C++ lets a derived class
    // form a pointer to a protected base member only that way. The same holds for the other
    // operations that use them.
    API_UpdateUserAction::Call(userID, token, chapterAction(book_id, chapter_id, UserActionType::book_start),
                               bind(&Operation_StartChapter::onReply),
                               bind(&Operation_StartChapter::onError));
}

Operation_RestartChapter::Operation_RestartChapter(const std::string& userID, const std::string& token,
                                                   std::int32_t book_id, std::int32_t chapter_id) {
    API_UpdateUserAction::Call(userID, token, chapterAction(book_id, chapter_id, UserActionType::book_reset),
                               bind(&Operation_RestartChapter::onReply),
                               bind(&Operation_RestartChapter::onError));
}

Operation_CompleteChapter::Operation_CompleteChapter(const std::string& userID, const std::string& token,
                                                     std::int32_t book_id, std::int32_t chapter_id,
                                                     bool doubleUp) {
    // A doubled completion is a single request of a different kind, not a second one after the
    // normal completion.
    const UserActionType type =
        doubleUp ? UserActionType::book_complete_extra_reward : UserActionType::book_complete;
    API_UpdateUserAction::Call(userID, token, chapterAction(book_id, chapter_id, type),
                               bind(&Operation_CompleteChapter::onReply),
                               bind(&Operation_CompleteChapter::onError));
}

Operation_SaveChapter::Operation_SaveChapter(const std::string& userID, const std::string& token,
                                             const ChapterStatus& status,
                                             const std::vector<KeyValuePair>* keys) {
    // The status goes on by address and keys as given, null included; the operation keeps neither
    // of them.
    API_UpdateBookStatus::Call(userID, token, &status, keys, bind(&Operation_SaveChapter::onReply),
                               bind(&Operation_SaveChapter::onError));
}

Operation_GetDailyReward::Operation_GetDailyReward(const std::string& userID, const std::string& token) {
    API_UpdateDailyReward::Call(userID, token, bind(&Operation_GetDailyReward::onReply),
                                bind(&Operation_GetDailyReward::onError));
}

void Operation_GetDailyReward::onReply(const std::string& text) {
    const auto response = API_UpdateDailyReward::ReadResponse(text);
    apiDone = true;
    if (!response) {
        apiSuccess = false;
        return;
    }
    // Stored before the code is judged, so a refused reward leaves apiSuccess false with the
    // server's code, while a failed request leaves 0.
    resultCode = response->result_code;
    if (response->result_code == 200) {
        PlayerAccount* account = PlayerAccount::Instance();
        // The key value replaces the balance and is not added to it: a reply with key 12 calls
        // SetKeyCount(12). With no result or no account the balance is left alone, yet the
        // operation still succeeds because the server answered 200.
        if (response->result && account)
            account->SetKeyCount(response->result->key);
        else
            engine::Log::Warning(
                "[Operation_GetDailyReward] A granted reward without result.key; the balance is kept");
        apiSuccess = true;
    } else {
        apiSuccess = false;
    }
    engine::Log::Info("[Operation_GetDailyReward] result_code : " + std::to_string(response->result_code));
}
