/*
 * Runs the sequence of server requests that brings a player from login to a current chapter and,
 * if asked, into the story scene. Begin starts doRun as a coroutine, which logs in, fetches the
 * configuration, replays a cached save and then sets the chapter. For a launch it hands the record
 * to doLaunch, which reports the start or restart and loads the scene. A failed request waits for
 * the network alert and is then sent again as a new operation. The results are shared through
 * PlayerAccount and GameStatus, so the order of the steps matters.
 */
#include "app/ServerSession.h"

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/content/LoadingBar.h"
#include "game/content/SceneLoader.h"
#include "game/menu/MainMenu.h"
#include "game/popup/NetworkAlert.h"
#include "game/server/ServerOperations.h"
#include "game/story/Story.h"

void ServerSession::Begin(ServerSessionOptions options) {
    StartTask(doRun(std::move(options)));
}

// The options are taken by value because the coroutine outlives the call to Begin; a reference
// could dangle after the first co_await.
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
    // The ID is read from the account, as options.userID is empty for a new player.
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

    if (options.launch) {
        while (true) {
            Operation_GetBookList catalogue(account->UserID(), account->Token());
            co_await catalogue;
            if (catalogue.apiSuccess)
                break;
            co_await NetworkAlert::doShowAndWait();
        }
    }

    if (options.chapter) {
        const auto [book, chapter] = *options.chapter;
        if (auto record = account->GetSaveData(book, chapter)) {
            GameStatus* status = GameStatus::Instance();
            status->CurrentChapter = record;
            // Without a launch the type is Story, whatever options.type says.
            status->SetCurrentChapterType(options.launch ? options.type : GameStatus::ChapterType::Story);
            // The save is not awaited, and the keys are moved out, so options.keys must not be
            // read after this.
            if (!options.keys.empty())
                account->SaveBookStatus(record, std::move(options.keys));
            if (options.launch) {
                // Set before the launch, so Ready() does not wait for the chapter report or the
                // scene load.
                ready = true;
                co_await doLaunch(record, options.type);
                co_return;
            }
        } else {
            engine::Log::Error("The account has no chapter records, so no chapter can be made current");
        }
    }
    // Also reached when no chapter was asked for or its record was not found; Ready() then tells
    // of login and configuration alone.
    ready = true;
}

engine::Task ServerSession::doLaunch(std::shared_ptr<ChapterStatus> record, GameStatus::ChapterType type) {
    PlayerAccount* account = PlayerAccount::Instance();
    using Type = GameStatus::ChapterType;
    if (type == Type::Prologue)
        engine::PlayerPrefs::SetInt(Story::PersistKey_ShowRate, 1);
    if (type == Type::Story) {
        const Progress progress = record->progressStatus();
        if (progress == Progress::Locked || progress == Progress::NotAvailable) {
            LaunchFailed.Invoke(progress == Progress::Locked ? "locked" : "not released");
            co_return;
        }
        // A started chapter continues where it was left; the server hears of a start or a restart.
        const bool restart = progress == Progress::Completed;
        // Progress was read once above, so a retry repeats the same kind of report. A chapter in
        // Playing skips the report altogether.
        if (progress != Progress::Playing) {
            LoadingBar::ShowIcon();
            std::int32_t resultCode = 0;
            while (true) {
                std::unique_ptr<ResultOperation> report;
                if (restart)
                    report = std::make_unique<Operation_RestartChapter>(account->UserID(), account->Token(),
                                                                        record->book_id, record->chapter_id);
                else
                    report = std::make_unique<Operation_StartChapter>(account->UserID(), account->Token(),
                                                                      record->book_id, record->chapter_id);
                co_await *report;
                // apiSuccess ends the retries even when the server refuses. The refusal is in
                // resultCode, which is checked after the loop, so too few hearts or diamonds does
                // not bring up the network alert.
                if (report->apiSuccess) {
                    resultCode = report->resultCode;
                    break;
                }
                co_await NetworkAlert::doShowAndWait();
            }
            if (resultCode == MainMenu::ResultNotEnoughDiamond ||
                resultCode == MainMenu::ResultNotEnoughHeart) {
                // The icon was shown for the report and has to go before listeners hear of the
                // failure, as no scene load follows.
                LoadingBar::HideIcon();
                LaunchFailed.Invoke(resultCode == MainMenu::ResultNotEnoughHeart ? "not enough hearts"
                                                                                 : "not enough diamonds");
                co_return;
            }
            if (restart)
                MainMenu::mirrorRestart(*record);
        }
    }
    LoadingBar::ShowIcon();
    LoadingBar::ShowImage();
    co_await engine::Seconds(MainMenu::EnterWaitSeconds);
    // The chapter and its type are set before LoadScene, so the story scene finds them when it is
    // built.
    GameStatus* status = GameStatus::Instance();
    status->CurrentChapter = record;
    status->SetCurrentChapterType(type);
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->LoadScene("Story");
}
