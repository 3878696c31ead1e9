#include "app/ServerSession.h"

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/popup/NetworkAlert.h"
#include "game/server/ServerOperations.h"

void ServerSession::Begin(ServerSessionOptions options) {
    StartTask(doRun(std::move(options)));
}

engine::Task ServerSession::doRun(ServerSessionOptions options) {
    PlayerAccount* account = PlayerAccount::Instance();
    if (!account)
        co_return;
    while (true) {
        Operation_Login login(options.userID, "");
        co_await login;
        if (login.loginSuccess)
            break;
        co_await NetworkAlert::doShowAndWait();
    }
    engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_UserID, account->UserID());
    LoggedIn.Invoke(account->UserID());

    while (true) {
        Operation_GetGameConfigs config(account->UserID(), account->Token());
        co_await config;
        if (config.apiSuccess)
            break;
        co_await NetworkAlert::doShowAndWait();
    }
    account->ReplayCachedSave();

    if (options.chapter) {
        const auto [book, chapter] = *options.chapter;
        if (auto record = account->GetSaveData(book, chapter)) {
            GameStatus* status = GameStatus::Instance();
            status->CurrentChapter = record;
            status->SetCurrentChapterType(GameStatus::ChapterType::Story);
            if (!options.keys.empty())
                account->SaveBookStatus(record, std::move(options.keys));
        } else {
            engine::Log::Error("The account has no chapter records, so no chapter can be made current");
        }
    }
    ready = true;
}
