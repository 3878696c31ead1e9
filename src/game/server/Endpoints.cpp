/*
 * Builds the form for each server endpoint and starts the call. In each class CreateAPICall only
 * assembles the URL and fields, so it can be used without sending anything, while Call passes the
 * same result through start() to APICaller. Each form is present, so each of these calls goes out
 * as a POST. Five endpoints begin with commonForm; the version check and the account request write
 * out their own fields. ReadResponse is the one place here that decodes a reply.
 */
#include "game/server/Endpoints.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "game/account/ChapterStatus.h"
#include "game/account/KeyValuePair.h"
#include "game/server/JsonHelper.h"

namespace {

// The fields every endpoint but the version check and the login opens with.
engine::FormFields commonForm(const std::string& userID, const std::string& token) {
    // The order matters, and endpoint-specific fields are appended after these five. The version
    // is read from the settings each time a form is built.
    return {{"user_id", userID},
            {"token", token},
            {"app_version", APICaller::AppVersion()},
            {"platform_type", "a"},
            {"language_code", "en"}};
}

// With no live APICaller nothing is sent and neither callback runs, so a caller must not count on
// hearing back in that case.
void start(APICall call, APICaller::DoneCallback done, APICaller::ErrorCallback error) {
    if (APICaller* caller = APICaller::Instance())
        caller->CallAPI(std::move(call), std::move(done), std::move(error));
}

}  // namespace

// Carries no user_id or token, so the check can be made before any account is known.
APICall API_ForceUpgrade::CreateAPICall() {
    return APICall(
        APICaller::RequestURL(APINAME),
        engine::FormFields{
            {"app_version", APICaller::AppVersion()}, {"platform_type", "a"}, {"language_code", "en"}});
}

void API_ForceUpgrade::Call(APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback) {
    start(CreateAPICall(), std::move(doneCallback), std::move(errorCallback));
}

// commonForm does not fit here: facebook_id comes second and the token goes last, whereas
// commonForm puts the token right after user_id.
APICall API_GetAccount::CreateAPICall(const std::string& userID, const std::string& facebookID,
                                      const std::string& token) {
    // The token proves that the account named by user_id is this player's; it is empty on a first start.
    return APICall(APICaller::RequestURL(APINAME),
                   engine::FormFields{{"user_id", userID},
                                      {"facebook_id", facebookID},
                                      {"app_version", APICaller::AppVersion()},
                                      {"platform_type", "a"},
                                      {"language_code", "en"},
                                      {"token", token}});
}

void API_GetAccount::Call(const std::string& userID, const std::string& facebookID, const std::string& token,
                          APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback) {
    start(CreateAPICall(userID, facebookID, token), std::move(doneCallback), std::move(errorCallback));
}

APICall API_GetGameConfig::CreateAPICall(const std::string& userID, const std::string& token) {
    // The common fields are the whole form. The book list and daily reward requests send the same
    // one and differ only in their path.
    return APICall(APICaller::RequestURL(APINAME), commonForm(userID, token));
}

void API_GetGameConfig::Call(const std::string& userID, const std::string& token,
                             APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback) {
    start(CreateAPICall(userID, token), std::move(doneCallback), std::move(errorCallback));
}

APICall API_GetBookList::CreateAPICall(const std::string& userID, const std::string& token) {
    return APICall(APICaller::RequestURL(APINAME), commonForm(userID, token));
}

void API_GetBookList::Call(const std::string& userID, const std::string& token,
                           APICaller::DoneCallback doneCallback, APICaller::ErrorCallback errorCallback) {
    start(CreateAPICall(userID, token), std::move(doneCallback), std::move(errorCallback));
}

// Both pointers may be null, independently of each other. With a status but no keys the form has
// ten fields: five common ones, four from the status, and an empty dependency_data. Without a
// status it has six.
APICall API_UpdateBookStatus::CreateAPICall(const std::string& userID, const std::string& token,
                                            const ChapterStatus* status,
                                            const std::vector<KeyValuePair>* keys) {
    engine::FormFields form = commonForm(userID, token);
    if (status) {
        form.emplace_back("book_id", std::to_string(status->book_id));
        form.emplace_back("chapter_id", std::to_string(status->chapter_id));
        form.emplace_back("chapter_index", std::to_string(status->chapter_index));
        form.emplace_back("game_name", status->game_name);
    }
    // Added in every case and always last, after any status fields. UnwrapArray strips what ToJson
    // puts around the list, so the field holds a bare JSON array.
    form.emplace_back("dependency_data",
                      keys ? JsonHelper::UnwrapArray(JsonHelper::ToJson(*keys)) : std::string());
    return APICall(APICaller::RequestURL(APINAME), std::move(form));
}

void API_UpdateBookStatus::Call(const std::string& userID, const std::string& token,
                                const ChapterStatus* status, const std::vector<KeyValuePair>* keys,
                                APICaller::DoneCallback doneCallback,
                                APICaller::ErrorCallback errorCallback) {
    // The form is complete before the call starts, so status and keys need to stay alive only
    // until this method returns.
    start(CreateAPICall(userID, token, status, keys), std::move(doneCallback), std::move(errorCallback));
}

// All five action fields are sent each time, after the common ones. The action type travels as its
// name, not as a number, and missing content becomes an empty value, so the field itself never
// drops out.
APICall API_UpdateUserAction::CreateAPICall(const std::string& userID, const std::string& token,
                                            const UserAction& userAction) {
    engine::FormFields form = commonForm(userID, token);
    form.emplace_back("book_id", std::to_string(userAction.book_id));
    form.emplace_back("chapter_id", std::to_string(userAction.chapter_id));
    form.emplace_back("action_type", UserActionTypeName(userAction.action_type));
    form.emplace_back("action_content", userAction.action_content.value_or(""));
    form.emplace_back("price", std::to_string(userAction.price));
    return APICall(APICaller::RequestURL(APINAME), std::move(form));
}

void API_UpdateUserAction::Call(const std::string& userID, const std::string& token,
                                const UserAction& userAction, APICaller::DoneCallback doneCallback,
                                APICaller::ErrorCallback errorCallback) {
    start(CreateAPICall(userID, token, userAction), std::move(doneCallback), std::move(errorCallback));
}

APICall API_UpdateDailyReward::CreateAPICall(const std::string& userID, const std::string& token) {
    return APICall(APICaller::RequestURL(APINAME), commonForm(userID, token));
}

void API_UpdateDailyReward::Call(const std::string& userID, const std::string& token,
                                 APICaller::DoneCallback doneCallback,
                                 APICaller::ErrorCallback errorCallback) {
    start(CreateAPICall(userID, token), std::move(doneCallback), std::move(errorCallback));
}

// Reads result_code and the nested result separately, so a bad result does not cost the caller the
// code. A reply with result_code 200 and a result whose key is 12 gives both; if the key is an
// object instead, the code 200 still comes back, with no result.
std::optional<API_UpdateDailyReward::Response> API_UpdateDailyReward::ReadResponse(std::string_view text) {
    constexpr std::string_view owner = "API_UpdateDailyReward";
    const nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Text that is not JSON parses to a discarded value, which is not an object either, so it
    // leaves here together with arrays and bare values.
    if (!value.is_object()) {
        recordjson::WarnFaults(owner, {{"", false}});
        return std::nullopt;
    }
    Response response;
    recordjson::ApplyReply(owner, value, [&](auto&& f) { f("result_code", response.result_code); });
    // A missing or null result is an ordinary reply: it stays absent, and no fault is recorded for
    // it here.
    auto result = value.find("result");
    if (result != value.end() && !result->is_null()) {
        // A result whose key cannot be read says nothing about the balance, so it counts as absent.
        Result nested;
        recordjson::Faults faults;
        // A result that cannot be applied as a record at all is noted under its own name, next to
        // any faults of its single fields.
        if (!recordjson::ApplyRecord(*result, nested, faults))
            faults.push_back({"result", false});
        recordjson::WarnFaults(owner, faults);
        // All three tests are needed. A missing or mistyped key would leave nested.key at its
        // default 0, which would pass for a real balance of 0. A fault in daily_refresh_time alone
        // does not discard the result, because only the path "key" is looked for.
        const bool keyRead =
            result->is_object() && result->contains("key") &&
            std::none_of(faults.begin(), faults.end(), [](auto& f) { return f.path == "key"; });
        if (keyRead)
            response.result = nested;
    }
    return response;
}
