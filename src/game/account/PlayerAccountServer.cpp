// PlayerAccount's talk with the game server: the login, the save task and the replay of a cached save.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "game/account/PlayerAccount.h"
#include "game/content/LoadingBar.h"
#include "game/popup/NetworkAlert.h"
#include "game/server/Endpoints.h"
#include "game/server/ServerOperations.h"

namespace {

std::uint64_t serverErrorsSoFar() {
    APICaller* caller = APICaller::Instance();
    return caller ? caller->ServerErrors() : 0;
}

}  // namespace

bool PlayerAccount::swallowed(const PendingSave& save) {
    return save.waitingSinceServerErrors < serverErrorsSoFar();
}

void PlayerAccount::Login(const std::string& userID, const std::string& facebookID) {
    // A stored token goes only with its own account: the ID and the token are written at different
    // moments, and another account's token would get this login refused on every start.
    std::string sentToken;
    if (!userID.empty() && userID == user_id && !token.empty())
        sentToken = token;
    else if (!userID.empty() && (!engine::PlayerPrefs::HasKey(PersistKey_TokenOwner) ||
                                 engine::PlayerPrefs::GetString(PersistKey_TokenOwner) == userID))
        sentToken = engine::PlayerPrefs::GetString(PersistKey_Token);
    engine::Handle<PlayerAccount> self(this);
    API_GetAccount::Call(
        userID, facebookID, sentToken,
        [self](const std::string& text) {
            if (PlayerAccount* account = self.Get())
                account->onLoginReply(text);
        },
        [self](const std::string& error) {
            PlayerAccount* account = self.Get();
            if (!account)
                return;
            engine::Log::Error(error);
            account->loginFailed.Invoke(account, loginEventArgs{account->user_id});
        });
}

void PlayerAccount::onLoginReply(const std::string& text) {
    // Text that is not JSON reads as a value that is no object, which the account refuses with a warning.
    const nlohmann::json reply = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!ApplyAccountReply(reply) || user_id.empty()) {
        if (user_id.empty())
            engine::Log::Warning("[PlayerAccount] Login failed: the reply names no user_id");
        loginFailed.Invoke(this, loginEventArgs{user_id});
        return;
    }
    if (!token.empty()) {
        engine::PlayerPrefs::SetString(PersistKey_Token, token);
        engine::PlayerPrefs::SetString(PersistKey_TokenOwner, user_id);
    }
    loginSuccess.Invoke(this, loginEventArgs{user_id});
}

void PlayerAccount::SaveBookStatus(const std::shared_ptr<ChapterStatus>& bookStatus,
                                   std::optional<std::vector<KeyValuePair>> keys) {
    // Only the account's own record objects are saved: a copy or a hand-made record would be sent but never
    // become part of the account.
    if (!bookStatus || !bookStatusData ||
        std::find(bookStatusData->begin(), bookStatusData->end(), bookStatus) == bookStatusData->end())
        return;
    StartTask(doSaveBookToServer(bookStatus, std::move(keys)));
}

engine::Task PlayerAccount::doSaveBookToServer(std::shared_ptr<ChapterStatus> bookStatus,
                                               std::optional<std::vector<KeyValuePair>> keys) {
    // Taken off the list however the task ends, also when it is stopped with its host.
    struct Pending {
        std::shared_ptr<PendingList> list;
        std::shared_ptr<PendingSave> entry = std::make_shared<PendingSave>();
        Pending(std::shared_ptr<PendingList> l, std::shared_ptr<ChapterStatus> record) : list(std::move(l)) {
            entry->record = std::move(record);
            list->push_back(entry);
        }
        Pending(const Pending&) = delete;
        ~Pending() { release(); }
        void release() {
            if (!list)
                return;
            std::erase(*list, entry);
            list = nullptr;
        }
    } pending(pendingSaves, bookStatus);
    LoadingBar::ShowIcon();
    engine::PlayerPrefs::SetString(PersistKey_CachedSave, bookStatus->ToJsonText());
    const std::vector<KeyValuePair>* sentKeys = keys ? &*keys : nullptr;
    while (true) {
        // A replay may have taken this save for swallowed while its alert still showed.
        if (std::find(pendingSaves->begin(), pendingSaves->end(), pending.entry) == pendingSaves->end())
            pendingSaves->push_back(pending.entry);
        pending.entry->waitingSinceServerErrors = serverErrorsSoFar();
        // Built anew on every try, so a retry sends the record as it is by then.
        Operation_SaveChapter save(user_id, token, *bookStatus, sentKeys);
        co_await save;
        if (save.apiSuccess)
            break;
        pending.entry->waitingSinceServerErrors = serverErrorsSoFar();
        co_await NetworkAlert::doShowAndWait();
    }
    if (keys)
        for (const KeyValuePair& pair : *keys)
            MergeKeyValue(pair.dependency_key, pair.dependency_value);
    pending.release();
    // Another save not yet through keeps the one cached slot, or closing the game now would lose it; one
    // that can still get through by itself also keeps the icon up.
    if (!pendingSaves->empty()) {
        engine::PlayerPrefs::SetString(PersistKey_CachedSave, pendingSaves->back()->record->ToJsonText());
        if (std::any_of(pendingSaves->begin(), pendingSaves->end(),
                        [](const auto& other) { return !swallowed(*other); }))
            co_return;
    } else {
        engine::PlayerPrefs::DeleteKey(PersistKey_CachedSave);
    }
    LoadingBar::HideIcon();
}

void PlayerAccount::ReplayCachedSave() {
    if (!engine::PlayerPrefs::HasKey(PersistKey_CachedSave))
        return;
    const std::string text = engine::PlayerPrefs::GetString(PersistKey_CachedSave);
    const nlohmann::json cached = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::optional<ChapterStatus> read = ChapterStatus::FromJson(cached);
    if (!read) {
        // Nothing sound can be replayed from it; it stays in the store under another key for whoever can
        // still make sense of it, and the slot is free for the next save.
        std::string backup(PersistKey_UnreadableSave);
        for (int n = 2; engine::PlayerPrefs::HasKey(backup) && n <= 100; ++n)
            backup = std::string(PersistKey_UnreadableSave) + "_" + std::to_string(n);
        engine::PlayerPrefs::SetString(backup, text);
        engine::PlayerPrefs::DeleteKey(PersistKey_CachedSave);
        engine::Log::Warning("[PlayerAccount] The cached save does not read as a chapter record; kept as " +
                             backup);
        return;
    }
    std::shared_ptr<ChapterStatus> record = GetSaveData(read->book_id, read->chapter_id);
    if (!record)
        return;
    record->ApplyJson(cached);
    // A save that a server-side error swallowed waits for ever; its copy is the one sent now, or a later
    // save's replaced it.
    std::erase_if(*pendingSaves, [](const auto& other) { return swallowed(*other); });
    SaveBookStatus(record, std::nullopt);
}
