/*
 * Holds the account's lists and looks records and story keys up in them. Account replies fill the
 * fields through visitFields, and MergeKeyValue adds single keys between replies. The chapter and
 * key lists are optional, so the lookups check that they exist first.
 */
#include "game/account/PlayerAccount.h"

#include "engine/Log.h"
#include "game/account/RecordJson.h"

void PlayerAccount::Awake() {
    engine().DontDestroyOnLoad(gameObject());
}

void PlayerAccount::SetKeyCount(std::int32_t value) {
    if (value < 0)
        return;
    // Setting the current balance again still notifies, since old and new are not compared.
    if (keyCountChanged.HasListeners())
        keyCountChanged.Invoke(key_count, value);
    key_count = value;
}

std::shared_ptr<ChapterStatus> PlayerAccount::GetSaveData(std::int32_t book_id, std::int32_t chapter_id) {
    // An absent list gives nullptr, while an empty one gets a new record.
    if (!bookStatusData)
        return nullptr;
    for (const auto& record : *bookStatusData)
        if (record->book_id == book_id && record->chapter_id == chapter_id)
            return record;
    // The new record lives only on the device until it is saved.
    auto record = std::make_shared<ChapterStatus>();
    record->book_id = book_id;
    record->chapter_id = chapter_id;
    // The list and the caller share one object, so the caller's later changes show in the account.
    bookStatusData->push_back(record);
    return record;
}

std::optional<std::vector<std::shared_ptr<ChapterStatus>>> PlayerAccount::GetSaveData(
    std::int32_t book_id) const {
    if (!bookStatusData)
        return std::nullopt;
    // A book without records gives an empty vector, distinct from the absent result above. The
    // vector is a copy, but its records are the account's own.
    std::vector<std::shared_ptr<ChapterStatus>> out;
    for (const auto& record : *bookStatusData)
        if (record->book_id == book_id)
            out.push_back(record);
    return out;
}

std::string PlayerAccount::GetKeyValue(std::string_view keyTitle) const {
    if (!bookDependencyData)
        return {};
    for (const KeyValuePair& pair : *bookDependencyData)
        if (pair.dependency_key == keyTitle)
            return pair.dependency_value;
    // A missing key and a stored empty value look the same here, and ChapterStatus treats both as
    // not set.
    return {};
}

template <class F>
void PlayerAccount::visitFields(F&& f) {
    // Each name must match the server's key exactly, or the field keeps its old value.
    f("user_id", user_id);
    f("device_id", device_id);
    f("facebook_id", facebook_id);
    f("twitter_id", twitter_id);
    f("language_code", language_code);
    f("gem_count", gem_count);
    f("key_count", key_count);
    f("create_date", create_date);
    f("login_date", login_date);
    f("free_key_date", free_key_date);
    f("is_first_login", is_first_login);
    f("token", token);
    f("expire_date", expire_date);
    f("daily_reward_times", daily_reward_times);
    f("actionData", actionData);
    f("bookStatusData", bookStatusData);
    f("bookDependencyData", bookDependencyData);
}

bool PlayerAccount::ApplyAccountReply(const nlohmann::json& reply) {
    return recordjson::ApplyReply("PlayerAccount", reply, [this](auto&& f) { visitFields(f); });
}

void PlayerAccount::MergeKeyValue(const std::string& key, const std::string& value) {
    if (key.empty())
        return;
    if (!bookDependencyData)
        bookDependencyData.emplace();
    // Only the first match is updated. GetKeyValue also reads the first, so a later duplicate
    // cannot hide the new value.
    for (KeyValuePair& pair : *bookDependencyData) {
        if (pair.dependency_key == key) {
            pair.dependency_value = value;
            return;
        }
    }
    bookDependencyData->emplace_back(key, value);
}
