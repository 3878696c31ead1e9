/*
 * Turns a request's form body into the JSON reply of one of the game's endpoints. EndpointOfPath
 * picks the endpoint, then Handle parses the form, checks its fields against that endpoint's table
 * and passes it on. Calls that act for an existing account share one transaction: Handle opens it,
 * finds the account and compares the token, and the endpoint's method works through it and commits
 * once its writes are complete. Refusals return before the Commit, and storage errors become a 503
 * at the end of Handle. The endpoint methods rely on these checks, so they are reached through
 * Handle.
 */
#include "devserver/GameService.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "devserver/Form.h"
#include "devserver/Secrets.h"

namespace devserver {

// The place in a book that a save records. ReadSave fills it only when all four form fields are
// present and the IDs are in range.
struct ChapterSave {
    std::int32_t bookId = 0;
    std::int32_t chapterId = 0;
    std::int32_t chapterIndex = 0;
    std::string gameName;
};

// A checked updateBookStatus request. A save may carry story keys alone, in which case chapter is
// empty and no chapter row is touched. The keys keep the order of the request, duplicates
// included.
struct SaveRequest {
    std::optional<ChapterSave> chapter;
    std::vector<StoryKeyRow> keys;
};

namespace {

using nlohmann::ordered_json;

constexpr std::int64_t secondsPerDay = 86400;
constexpr int actionsInAccountReply = 100;
constexpr std::size_t maxStoryKeysPerSave = 1000;
// The two byte limits apply to each entry of dependency_data after JSON decoding, so escapes in
// the request text do not count against them.
constexpr std::size_t maxStoryKeyBytes = 256;
constexpr std::size_t maxStoryValueBytes = 4096;
// Used for dependency_data, which has no length limit of its own in the field table; ReadSave
// limits the number and size of its entries instead.
constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

struct EndpointInfo {
    Endpoint endpoint;
    std::string_view path;  // below endpointPrefix
};

// Both lookups, from path to endpoint and from endpoint to name, read this table. An endpoint left
// out of it cannot be reached by path, and EndpointName gives "?" for it.
constexpr EndpointInfo endpoints[] = {
    {Endpoint::ForceUpgrade, "forceUpgrade"},
    {Endpoint::GetAccount, "acc/getAccount"},
    {Endpoint::GetGameConfig, "getGameConfig"},
    {Endpoint::GetBookList, "book/getBookList"},
    {Endpoint::UpdateBookStatus, "book/updateBookStatus"},
    {Endpoint::UpdateUserAction, "book/updateUserAction"},
    {Endpoint::UpdateDailyReward, "updateDailyReward"},
};

enum class Kind { Text, Int };

// One rule for CheckFields. The size is counted in bytes of the decoded value, and an Int field
// must also parse as a 32-bit number. An optional field may be absent, but when it is present it
// has to pass the same checks.
struct FieldSpec {
    std::string_view name;
    Kind kind;
    std::size_t maxBytes;
    bool required = true;
};

// The fields of each endpoint, as the game sends them. Fields not listed are ignored.
const std::vector<FieldSpec>& FieldsOf(Endpoint endpoint) {
    static const FieldSpec appVersion{"app_version", Kind::Text, 32};
    static const FieldSpec platformType{"platform_type", Kind::Text, 16};
    static const FieldSpec languageCode{"language_code", Kind::Text, 16};
    static const FieldSpec userId{"user_id", Kind::Text, 64};
    static const FieldSpec token{"token", Kind::Text, 128};
    static const std::vector<FieldSpec> versionFields{appVersion, platformType, languageCode};
    // The token is optional here because a first login has none yet; getAccount decides when it
    // has to be there and match. user_id and facebook_id must be present, but may be empty.
    static const std::vector<FieldSpec> loginFields{userId,       {"facebook_id", Kind::Text, 128},
                                                    appVersion,   platformType,
                                                    languageCode, {"token", Kind::Text, 128, false}};
    static const std::vector<FieldSpec> accountFields{userId, token, appVersion, platformType, languageCode};
    // The four chapter fields are optional one by one here; ReadSave adds the rule that they come
    // all together or not at all. Eleven bytes are enough for the longest 32-bit value,
    // "-2147483648".
    static const std::vector<FieldSpec> saveFields{userId,
                                                   token,
                                                   appVersion,
                                                   platformType,
                                                   languageCode,
                                                   {"book_id", Kind::Int, 11, false},
                                                   {"chapter_id", Kind::Int, 11, false},
                                                   {"chapter_index", Kind::Int, 11, false},
                                                   {"game_name", Kind::Text, 256, false},
                                                   {"dependency_data", Kind::Text, unbounded}};
    static const std::vector<FieldSpec> actionFields{userId,
                                                     token,
                                                     appVersion,
                                                     platformType,
                                                     languageCode,
                                                     {"book_id", Kind::Int, 11},
                                                     {"chapter_id", Kind::Int, 11},
                                                     {"action_type", Kind::Text, 64},
                                                     {"action_content", Kind::Text, 4096},
                                                     {"price", Kind::Int, 11}};
    switch (endpoint) {
        case Endpoint::ForceUpgrade:
            return versionFields;
        case Endpoint::GetAccount:
            return loginFields;
        case Endpoint::UpdateBookStatus:
            return saveFields;
        case Endpoint::UpdateUserAction:
            return actionFields;
        // The config, book list and daily reward calls carry nothing beyond the account fields. A
        // new endpoint with fields of its own needs a case above, or those fields go unchecked.
        default:
            return accountFields;
    }
}

// Plain decimal with an optional '-', within 32 bits.
std::optional<std::int32_t> ParseInt32(std::string_view text) {
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end has to be compared as
    // well: "12a" parses as 12 but leaves "a" behind and is refused. A leading '+' or space is
    // refused, and 2147483648 fails as out of range.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Stops at the first field that breaks its rule and names it in fault. After it returns true,
// required fields exist and Int fields that are present parse, so the later Field and IntField
// calls need no error path.
bool CheckFields(const Form& form, Endpoint endpoint, std::string& fault) {
    for (const FieldSpec& spec : FieldsOf(endpoint)) {
        const std::string* value = form.Find(spec.name);
        if (!value) {
            if (spec.required) {
                fault = "field " + std::string(spec.name) + " is missing";
                return false;
            }
            continue;
        }
        if (value->size() > spec.maxBytes) {
            fault = "field " + std::string(spec.name) + " is too long";
            return false;
        }
        if (spec.kind == Kind::Int && !ParseInt32(*value)) {
            fault = "field " + std::string(spec.name) + " is not an integer";
            return false;
        }
    }
    return true;
}

const std::string& Field(const Form& form, std::string_view name) {
    static const std::string none;
    const std::string* value = form.Find(name);
    return value ? *value : none;
}

// Gives 0 for a field that is absent or does not parse. The callers that need a real chapter_id
// refuse values below 1, which also catches this 0.
std::int32_t IntField(const Form& form, std::string_view name) {
    return ParseInt32(Field(form, name)).value_or(0);
}

// Narrows the 64-bit numbers of the store to the range the replies use. A value outside it sticks
// at the nearest end instead of wrapping: 3000000000 becomes 2147483647, not a negative number.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Writes compact JSON with non-ASCII text left as UTF-8. Stored text comes from clients and may
// hold invalid UTF-8; the replace handler puts U+FFFD in its place, where the default handler
// would throw and lose the whole reply.
std::string Dump(const ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

ServiceReply JsonReply(const ordered_json& value, int httpStatus = 200) {
    ServiceReply reply;
    reply.httpStatus = httpStatus;
    reply.body = Dump(value);
    return reply;
}

// The error object the game's transport acts on before any endpoint sees the reply.
ServiceReply StatusReply(int statusCode, std::string result, int httpStatus = 200) {
    ServiceReply reply = JsonReply({{"status_code", statusCode}, {"result", result}}, httpStatus);
    reply.note = std::move(result);
    return reply;
}

ServiceReply BadRequest(std::string fault) {
    return StatusReply(400, "bad request: " + fault, 400);
}

// A temporary fault is answered with text that no endpoint decodes, so that the game offers a retry
// instead of taking the call for done.
ServiceReply Unavailable(std::string why) {
    ServiceReply reply;
    reply.httpStatus = 503;
    reply.contentType = "text/plain";
    reply.body = "temporarily unavailable";
    reply.note = std::move(why);
    return reply;
}

// The result goes in the body only and the HTTP status stays 200, also for refusals such as 104 or
// 105. A note is set just for codes other than 200.
ServiceReply ResultReply(std::string result, int resultCode) {
    ServiceReply reply = JsonReply({{"result", result}, {"result_code", resultCode}});
    if (resultCode != 200)
        reply.note = std::move(result);
    return reply;
}

// Shortens an account ID to its first 8 characters for the reply's user label; a shorter ID is
// kept whole.
std::string UserLabel(std::string_view userId) {
    return std::string(userId.substr(0, 8));
}

// Numbers compared part by part ("1.10.0" is above "1.2.0"); a part that is not a number ends it.
bool VersionBelow(std::string_view version, std::string_view lowest) {
    // Parts are compared from the left and the first difference decides. "1.2.9" against "1.10.0"
    // has equal first parts, then 2 is below 10, so the result is true. Equal versions give false.
    // "1.2" against "1.2.1" also gives false, since the missing third part ends the comparison.
    for (int part = 0; part < 3; ++part) {
        auto take = [](std::string_view& text) {
            auto dot = text.find('.');
            auto piece = text.substr(0, dot);
            // Without a dot the rest becomes empty, so the next round gets an empty piece, which
            // ParseInt32 turns into nothing.
            text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
            return ParseInt32(piece);
        };
        auto mine = take(version);
        auto wanted = take(lowest);
        if (!mine || !wanted)
            return false;
        if (*mine != *wanted)
            return *mine < *wanted;
    }
    return false;
}

// Builds the whole save before any transaction is opened, so one bad entry refuses the request
// with nothing written. An empty result means refused, with the reason in fault; a save with
// neither chapter nor keys is still valid.
std::optional<SaveRequest> ReadSave(const Form& form, std::string& fault) {
    SaveRequest save;
    int given = 0;
    for (const char* name : {"book_id", "chapter_id", "chapter_index", "game_name"})
        given += form.Find(name) ? 1 : 0;
    // A part of the group, such as book_id and chapter_id alone (given is 2), is refused rather
    // than stored with zeros for the missing fields.
    if (given != 0 && given != 4) {
        fault = "book_id, chapter_id, chapter_index and game_name come together";
        return std::nullopt;
    }
    if (given == 4) {
        ChapterSave chapter{IntField(form, "book_id"), IntField(form, "chapter_id"),
                            IntField(form, "chapter_index"), Field(form, "game_name")};
        // Book IDs start at 0 and chapter IDs at 1.
        if (chapter.bookId < 0 || chapter.chapterId < 1) {
            fault = "book_id or chapter_id is out of range";
            return std::nullopt;
        }
        save.chapter = std::move(chapter);
    }
    const std::string& data = Field(form, "dependency_data");
    if (data.empty())
        return save;
    // With exceptions turned off, malformed text gives a discarded value, which is not an array,
    // so broken JSON and JSON of another type are refused by the same check.
    auto keys = nlohmann::json::parse(data, nullptr, false);
    if (!keys.is_array()) {
        fault = "dependency_data is not a JSON array";
        return std::nullopt;
    }
    if (keys.size() > maxStoryKeysPerSave) {
        fault = "dependency_data holds too many keys";
        return std::nullopt;
    }
    for (const auto& entry : keys) {
        auto key = entry.is_object() ? entry.find("dependency_key") : entry.end();
        auto value = entry.is_object() ? entry.find("dependency_value") : entry.end();
        // The order of these tests matters: the iterators may be dereferenced only after the entry
        // is known to be an object and both keys were found. For an entry that is not an object,
        // both iterators are set to end().
        if (!entry.is_object() || key == entry.end() || value == entry.end() || !key->is_string() ||
            !value->is_string()) {
            fault = "dependency_data entries need the strings dependency_key and dependency_value";
            return std::nullopt;
        }
        StoryKeyRow row{key->get<std::string>(), value->get<std::string>()};
        if (row.key.size() > maxStoryKeyBytes || row.value.size() > maxStoryValueBytes) {
            fault = "a story key or value is too long";
            return std::nullopt;
        }
        // The game skips keys without a name when it merges; so does the server.
        if (!row.key.empty())
            save.keys.push_back(std::move(row));
    }
    return save;
}

enum class ActionType {
    not_set,
    book_start,
    book_reset,
    chapter_reset,
    book_complete,
    book_complete_extra_reward,
    text_choice,
    image_choice,
};

// Names match exactly, including case. Handle refuses a name that is not in this table, which lets
// updateUserAction dereference the result without a check.
std::optional<ActionType> ActionTypeOf(std::string_view name) {
    static constexpr std::pair<std::string_view, ActionType> names[] = {
        {"not_set", ActionType::not_set},
        {"book_start", ActionType::book_start},
        {"book_reset", ActionType::book_reset},
        {"chapter_reset", ActionType::chapter_reset},
        {"book_complete", ActionType::book_complete},
        {"book_complete_extra_reward", ActionType::book_complete_extra_reward},
        {"text_choice", ActionType::text_choice},
        {"image_choice", ActionType::image_choice},
    };
    for (const auto& [text, type] : names)
        if (text == name)
            return type;
    return std::nullopt;
}

ordered_json ChapterJson(const ChapterRow& c) {
    return {{"id", Clamp32(c.id)},
            {"user_id", c.userId},
            {"book_id", Clamp32(c.bookId)},
            {"chapter_id", Clamp32(c.chapterId)},
            {"chapter_index", Clamp32(c.chapterIndex)},
            {"complete_count", Clamp32(c.completeCount)},
            {"reset_count", Clamp32(c.resetCount)},
            {"is_completed_chapter", c.completed},
            {"game_name", c.gameName},
            {"create_date", c.createDate},
            {"update_date", c.updateDate},
            {"requiredKey", c.requiredKey}};
}

// Unlike ChapterJson, this sends the IDs and the price as decimal strings, so the 32-bit clamp is
// not needed.
ordered_json ActionJson(const ActionRow& a) {
    return {{"id", std::to_string(a.id)},          {"user_id", a.userId},
            {"action_type", a.actionType},         {"action_content", a.actionContent},
            {"book_id", std::to_string(a.bookId)}, {"chapter_id", std::to_string(a.chapterId)},
            {"create_date", a.createDate},         {"price", std::to_string(a.price)}};
}

// Returns a copy either way. A new row exists only in memory until the caller passes it to
// SaveChapter, so a refusal after this call leaves no empty chapter behind.
ChapterRow FindOrNewChapter(StorageTx& tx, const std::string& userId, std::int32_t bookId,
                            std::int32_t chapterId, const std::string& now) {
    if (auto found = tx.FindChapter(userId, bookId, chapterId))
        return *found;
    ChapterRow row;
    row.userId = userId;
    row.bookId = bookId;
    row.chapterId = chapterId;
    row.createDate = now;
    row.updateDate = now;
    return row;
}

}  // namespace

// The part after the prefix must equal a table entry in full; a trailing slash or a different case
// gives no endpoint.
std::optional<Endpoint> EndpointOfPath(std::string_view path) {
    if (!path.starts_with(endpointPrefix))
        return std::nullopt;
    path.remove_prefix(endpointPrefix.size());
    for (const auto& info : endpoints)
        if (info.path == path)
            return info.endpoint;
    return std::nullopt;
}

std::string_view EndpointName(Endpoint endpoint) {
    for (const auto& info : endpoints)
        if (info.endpoint == endpoint)
            return info.path;
    return "?";
}

std::string FormatUtc(std::int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // gmtime_r fills a struct of the caller, where gmtime would share one buffer between the
    // request threads. For example, 86400 formats as "1970-01-02 00:00:00".
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

GameService::GameService(Storage& storage, Catalogue catalogue, GameRules rules, Clock clock)
    : storage(storage), catalogue(std::move(catalogue)), rules(std::move(rules)), clock(std::move(clock)) {}

ServiceReply GameService::Handle(Endpoint endpoint, std::string_view body) {
    // Checked before the body is parsed, so under maintenance even a malformed request gets 102.
    // ForceUpgrade still answers, and its is_maintenance field tells the game about it.
    if (maintenance && endpoint != Endpoint::ForceUpgrade)
        return StatusReply(102, "the server is under maintenance");
    std::string fault;
    auto form = Form::Parse(body, fault);
    if (!form || !CheckFields(*form, endpoint, fault))
        return BadRequest(fault);
    try {
        if (endpoint == Endpoint::ForceUpgrade)
            return forceUpgrade(*form);
        if (endpoint == Endpoint::GetAccount)
            return getAccount(*form);

        // The rest act for an account, which the request names with its token. The whole request is
        // checked before the account is looked up.
        std::optional<SaveRequest> save;
        // The assignment runs only for UpdateBookStatus, and an empty result returns here. The
        // dereference of save in the switch below depends on this.
        if (endpoint == Endpoint::UpdateBookStatus && !(save = ReadSave(*form, fault)))
            return BadRequest(fault);
        if (endpoint == Endpoint::UpdateUserAction) {
            if (!ActionTypeOf(Field(*form, "action_type")))
                return BadRequest("unknown action_type");
            if (IntField(*form, "book_id") < 0 || IntField(*form, "chapter_id") < 1)
                return BadRequest("book_id or chapter_id is out of range");
        }
        bool reads = endpoint == Endpoint::GetGameConfig || endpoint == Endpoint::GetBookList;
        // The access mode is chosen once for the whole call. A method that starts to write must be
        // moved out of the reads group here and must commit for itself, since Handle does not.
        auto tx = storage.Begin(reads ? Storage::Access::Read : Storage::Access::Write);
        const std::string& userId = Field(*form, "user_id");
        auto account = tx->FindAccount(userId);
        // An unknown account and a wrong token get the same answer, so the reply does not tell
        // which of the two it was.
        if (!account || !TokensEqual(account->token, Field(*form, "token")))
            return StatusReply(101, "unknown user_id or wrong token");
        ServiceReply reply;
        switch (endpoint) {
            case Endpoint::GetGameConfig:
                reply = getGameConfig(*tx, *account);
                break;
            case Endpoint::GetBookList:
                reply = getBookList(*tx, *account);
                break;
            case Endpoint::UpdateBookStatus:
                reply = updateBookStatus(*tx, *account, *save);
                break;
            case Endpoint::UpdateUserAction:
                reply = updateUserAction(*tx, *account, *form);
                break;
            // Only UpdateDailyReward gets here, because ForceUpgrade and GetAccount returned
            // earlier. A new endpoint needs its own case, or it would be served as a reward claim.
            default:
                reply = updateDailyReward(*tx, *account);
                break;
        }
        reply.user = UserLabel(account->userId);
        return reply;
    } catch (const StorageError& e) {
        // Leaving the try block destroys the transaction before this reply is built. The error
        // text goes into the note, while the client sees only the fixed 503 text.
        return Unavailable(std::string("storage: ") + e.what());
    }
}

ServiceReply GameService::forceUpgrade(const Form& form) {
    const std::string& platform = Field(form, "platform_type");
    // Platform "i" is measured against the iOS version and every other value against the Android
    // one.
    const std::string& lowest = platform == "i" ? rules.iosVersion : rules.androidVersion;
    return JsonReply({{"id", 1},
                      {"ios_version", rules.iosVersion},
                      {"aos_version", rules.androidVersion},
                      {"is_force_upgrade", VersionBelow(Field(form, "app_version"), lowest)},
                      {"is_maintenance", maintenance.load()},
                      {"ios_link", ""},
                      {"aos_link", ""},
                      {"maintenance_message", maintenance ? "The server is under maintenance." : ""},
                      {"language_code", Field(form, "language_code")}});
}

// Logs in to an existing account or creates one, all in a single write transaction. The account is
// chosen in the order facebook_id, then user_id, then new; the token check on user_id comes before
// that choice.
ServiceReply GameService::getAccount(const Form& form) {
    const std::string& userId = Field(form, "user_id");
    const std::string& facebookId = Field(form, "facebook_id");
    const std::string* token = form.Find("token");
    if (!userId.empty() && !IsUserId(userId))
        return BadRequest("user_id is not an account ID");

    std::int64_t now = clock();
    std::string nowText = FormatUtc(now);
    auto tx = storage.Begin(Storage::Access::Write);
    std::optional<AccountRow> byId = userId.empty() ? std::nullopt : tx->FindAccount(userId);
    // A client that sends the token it holds must send the right one; with requireLoginToken, a login
    // that names an account must always prove it holds the account's token.
    bool tokenGiven = token && !token->empty();
    // An empty token counts as not given. With requireLoginToken off, naming the account without a
    // token is enough; with it on, the missing token is compared as "" against the account's
    // token.
    if (byId && (tokenGiven || rules.requireLoginToken) &&
        !TokensEqual(byId->token, tokenGiven ? *token : ""))
        return StatusReply(101, "wrong token");
    std::optional<AccountRow> byFacebook =
        facebookId.empty() ? std::nullopt : tx->FindAccountByFacebookId(facebookId);

    ServiceReply reply;
    AccountRow account;
    if (byFacebook) {
        // A known social login opens its own account, also from a device that had another one.
        account = *byFacebook;
    } else if (byId) {
        account = *byId;
        // This branch runs only when no account was found for the given facebook_id, so linking it
        // here does not give two accounts the same one. An account that already has a link keeps
        // it.
        if (account.facebookId.empty())
            account.facebookId = facebookId;
    } else {
        // The new account gets a fresh ID even when the client sent one that was not found. If
        // either random value fails, nothing has been inserted yet and the client gets a 503.
        auto newId = NewUserId();
        auto newToken = NewToken();
        if (!newId || !newToken)
            return Unavailable("the system's random source failed");
        if (!userId.empty())
            reply.note = "unknown user_id, new account";
        account.userId = *newId;
        account.token = *newToken;
        account.facebookId = facebookId;
        account.keyCount = rules.startHearts;
        account.createDate = nowText;
        account.loginDate = nowText;
        tx->InsertAccount(account);
    }
    account.languageCode = Field(form, "language_code");
    account.loginDate = nowText;
    // Counted before the reply is built, because accountReply derives is_first_login from a count
    // of at most 1.
    account.loginCount += 1;
    tx->UpdateAccount(account);
    // Built inside the transaction and before the Commit, so the reply shows the account's rows as
    // this login sees them, and an error while reading them leaves the login uncommitted.
    reply.body = accountReply(*tx, account, now);
    tx->Commit();
    reply.user = UserLabel(account.userId);
    return reply;
}

std::string GameService::accountReply(StorageTx& tx, const AccountRow& account, std::int64_t now) const {
    ordered_json actions = ordered_json::array();
    for (const auto& action : tx.Actions(account.userId, actionsInAccountReply))
        actions.push_back(ActionJson(action));
    // A hidden chapter's record carries the key that unlocks it, so the game shows it locked before the
    // player has ever touched it; the catalogue decides which chapters are hidden.
    ordered_json chapters = ordered_json::array();
    // Book and chapter pairs that have a stored row. The second pass over the hidden chapters
    // skips them, so a chapter the player has touched appears once, with its real progress.
    std::set<std::pair<std::int64_t, std::int64_t>> listed;
    for (auto chapter : tx.Chapters(account.userId)) {
        // The catalogue's key replaces the stored one when it has one; otherwise the row's own
        // requiredKey stays. The loop copies each row, so this changes only the reply.
        if (std::string key = catalogue.RequiredKey(Clamp32(chapter.bookId), Clamp32(chapter.chapterId));
            !key.empty())
            chapter.requiredKey = std::move(key);
        listed.insert({chapter.bookId, chapter.chapterId});
        chapters.push_back(ChapterJson(chapter));
    }
    catalogue.ForEachHiddenChapter([&](std::int32_t book, std::int32_t chapterId, const std::string& key) {
        if (listed.count({book, chapterId}))
            return;
        ChapterRow hidden;
        hidden.userId = account.userId;
        hidden.bookId = book;
        hidden.chapterId = chapterId;
        hidden.requiredKey = key;
        chapters.push_back(ChapterJson(hidden));
    });
    ordered_json keys = ordered_json::array();
    for (const auto& key : tx.StoryKeys(account.userId))
        keys.push_back({{"dependency_key", key.key}, {"dependency_value", key.value}});
    return Dump({{"user_id", account.userId},
                 {"device_id", ""},
                 {"facebook_id", account.facebookId},
                 {"twitter_id", ""},
                 {"language_code", account.languageCode},
                 {"gem_count", Clamp32(account.gemCount)},
                 {"key_count", Clamp32(account.keyCount)},
                 {"create_date", account.createDate},
                 {"login_date", account.loginDate},
                 {"free_key_date", ""},
                 {"is_first_login", account.loginCount <= 1},
                 {"token", account.token},
                 {"expire_date", ""},
                 {"daily_reward_times", claimsLeft(account, now)},
                 {"actionData", std::move(actions)},
                 {"bookStatusData", std::move(chapters)},
                 {"bookDependencyData", std::move(keys)}});
}

std::int32_t GameService::claimsLeft(const AccountRow& account, std::int64_t now) const {
    // The stored count belongs to rewardDay, so on any other day it counts as 0 and no nightly
    // reset is needed. With 3 claims a day and 2 used today, 1 is left; the next day it is 3
    // again. The max keeps the result at 0 if the limit is lowered below what was already used.
    std::int64_t used = account.rewardDay == now / secondsPerDay ? account.rewardClaims : 0;
    return Clamp32(std::max<std::int64_t>(0, rules.dailyRewardClaims - used));
}

ServiceReply GameService::getGameConfig(StorageTx&, const AccountRow&) {
    std::int64_t now = clock();
    // Days run from midnight to midnight UTC, the same division claimsLeft uses, so the refresh
    // time shown is when claims return. At 100000 seconds the day number is 1 and the next
    // midnight is 172800; exactly at midnight it is the following one.
    std::int64_t nextMidnight = (now / secondsPerDay + 1) * secondsPerDay;
    return JsonReply({{"server_time", FormatUtc(now)},
                      {"daily_refresh_time", FormatUtc(nextMidnight)},
                      {"max_free_key_count", 0},
                      {"each_free_key_time", 0},
                      {"chapter_reward_diamons", rules.chapterRewardDiamonds},
                      {"chapter_reward_diamonds", rules.chapterRewardDiamonds},
                      {"extra_reward_diamonds", rules.extraRewardDiamonds},
                      {"daily_reward_diamonds", 0},
                      {"daily_reward_hearts", rules.dailyRewardHearts},
                      {"daily_reward_hearts_max_count", rules.dailyRewardClaims},
                      {"show_redirect_gp_icon", false},
                      {"patch_version", rules.patchVersion}});
}

// One past the highest completed chapter, but no further than what is released. Gaps do not
// matter: with chapters 1 and 5 completed the result is 6, or 4 if only 4 are released. With none
// completed it is at most 1.
std::int32_t GameService::reachableChapter(const std::vector<ChapterRow>& chapters,
                                           const CatalogueBook& book) const {
    std::int64_t highestCompleted = 0;
    for (const auto& chapter : chapters)
        if (chapter.bookId == book.bookId && chapter.completed)
            highestCompleted = std::max(highestCompleted, chapter.chapterId);
    return Clamp32(std::min<std::int64_t>(highestCompleted + 1, book.releasedChapter));
}

ServiceReply GameService::getBookList(StorageTx& tx, const AccountRow& account) {
    // Loaded once and shared by the callback for the books in the reply, which saves a query for
    // each book.
    auto chapters = tx.Chapters(account.userId);
    return JsonReply(
        catalogue.Reply([&](const CatalogueBook& book) { return reachableChapter(chapters, book); }));
}

ServiceReply GameService::updateBookStatus(StorageTx& tx, const AccountRow& account,
                                           const SaveRequest& save) {
    std::string now = FormatUtc(clock());
    if (save.chapter) {
        ChapterRow row =
            FindOrNewChapter(tx, account.userId, save.chapter->bookId, save.chapter->chapterId, now);
        // Only the place, the game name and the date change. Completion, counts and the paid mark
        // come from the stored row, so a save cannot alter what updateUserAction keeps.
        row.chapterIndex = save.chapter->chapterIndex;
        row.gameName = save.chapter->gameName;
        row.updateDate = now;
        tx.SaveChapter(row);
    }
    // In list order, so that a key given twice ends with its later value.
    for (const auto& key : save.keys)
        tx.SetStoryKey(account.userId, key.key, key.value);
    tx.Commit();
    return ResultReply("ok", 200);
}

// Applies one action and appends it to the action log. Both refusals return before the first
// write, and the chapter, the account and the log entry are committed together, so hearts are not
// taken without the chapter being marked as paid.
ServiceReply GameService::updateUserAction(StorageTx& tx, AccountRow& account, const Form& form) {
    ActionType type = *ActionTypeOf(Field(form, "action_type"));
    std::int32_t bookId = IntField(form, "book_id");
    std::int32_t chapterId = IntField(form, "chapter_id");
    std::string now = FormatUtc(clock());
    // The other types, chapter_reset and the choices among them, only add a log entry and leave
    // chapter and account alone.
    bool changesChapter = type == ActionType::book_start || type == ActionType::book_reset ||
                          type == ActionType::book_complete || type == ActionType::book_complete_extra_reward;
    const CatalogueBook* book = catalogue.FindBook(bookId);
    // A book the catalogue does not know has no release limit to check.
    if (changesChapter && book && chapterId > book->releasedChapter)
        return ResultReply("chapter not released", 105);

    std::int32_t charged = 0;
    if (changesChapter) {
        ChapterRow chapter = FindOrNewChapter(tx, account.userId, bookId, chapterId, now);
        if (type == ActionType::book_start || type == ActionType::book_reset) {
            // A chapter's price is paid once, by whichever start or restart opens it first.
            std::int32_t price = chapter.paid ? 0 : catalogue.ChapterPrice(bookId, chapterId);
            // Checked before the subtraction, so the heart count does not go negative through a
            // purchase. With 2 hearts and a price of 3 the request is refused; with 3 hearts it
            // passes and leaves 0.
            if (account.keyCount < price)
                return ResultReply("not enough hearts", 104);
            account.keyCount -= price;
            charged = price;
            // Also set when the price was 0, so a chapter opened for free stays free if the
            // catalogue prices it later. A reset does not clear it.
            chapter.paid = true;
        }
        if (type == ActionType::book_reset) {
            // What the game mirrors on its side: the chapter and those after it count one more reset,
            // every chapter of the book loses its place, and the restarted one starts from the top.
            for (auto& other : tx.Chapters(account.userId)) {
                // The restarted chapter is left out because its copy is held in chapter and saved
                // below; saving it here too would be overwritten by that copy.
                if (other.bookId != bookId || other.id == chapter.id)
                    continue;
                if (other.chapterId >= chapterId)
                    other.resetCount += 1;
                // Applies to earlier chapters as well. When chapter 3 of 5 is restarted, chapters
                // 1, 2, 4 and 5 get index -1, only 4 and 5 count a reset here, and chapter 3 gets
                // its own count and index 0 below.
                other.chapterIndex = -1;
                other.updateDate = now;
                tx.SaveChapter(other);
            }
            // Clears only the flag; completeCount keeps the earlier completions. The flag also
            // feeds reachableChapter, so the restart can lower the chapter that the book list
            // reports as reachable.
            chapter.completed = false;
            chapter.resetCount += 1;
            chapter.chapterIndex = 0;
        }
        if (type == ActionType::book_complete || type == ActionType::book_complete_extra_reward) {
            chapter.completed = true;
            chapter.completeCount += 1;
            account.gemCount += rules.chapterRewardDiamonds;
            // The extra reward comes on top of the chapter reward, not in place of it: with
            // rewards of 2 and 5, the extra type adds 7.
            if (type == ActionType::book_complete_extra_reward)
                account.gemCount += rules.extraRewardDiamonds;
        }
        chapter.updateDate = now;
        tx.SaveChapter(chapter);
        tx.UpdateAccount(account);
    }
    ActionRow action;
    action.userId = account.userId;
    action.actionType = Field(form, "action_type");
    action.actionContent = Field(form, "action_content");
    action.bookId = bookId;
    action.chapterId = chapterId;
    action.createDate = now;
    // Records what was really taken, from the catalogue's price. The price field sent by the
    // client must be an integer but is not used, and an action that charges nothing is logged with
    // 0.
    action.price = charged;
    tx.AddAction(action);
    tx.Commit();
    return ResultReply("ok", 200);
}

ServiceReply GameService::updateDailyReward(StorageTx& tx, AccountRow& account) {
    std::int64_t now = clock();
    std::int64_t today = now / secondsPerDay;
    std::string refresh = FormatUtc((today + 1) * secondsPerDay);
    // A refusal writes nothing and still returns the current heart count and the refresh time,
    // with result_code 400 in the body and HTTP status 200.
    if (claimsLeft(account, now) <= 0) {
        ServiceReply reply =
            JsonReply({{"result", {{"key", Clamp32(account.keyCount)}, {"daily_refresh_time", refresh}}},
                       {"result_code", 400}});
        reply.note = "no daily reward left today";
        return reply;
    }
    // The day is compared before rewardDay is overwritten in the next step; swapped, yesterday's
    // count would carry on into today. With 3 claims stored for yesterday, the first claim today
    // sets 1 instead of 4.
    account.rewardClaims = account.rewardDay == today ? account.rewardClaims + 1 : 1;
    account.rewardDay = today;
    account.keyCount = Clamp32(account.keyCount + rules.dailyRewardHearts);
    tx.UpdateAccount(account);
    tx.Commit();
    return JsonReply({{"result", {{"key", Clamp32(account.keyCount)}, {"daily_refresh_time", refresh}}},
                      {"result_code", 200}});
}

}  // namespace devserver
