/*
 * Runs the menu scene's start-up and its chapter launches as coroutine tasks. Start-up logs in,
 * fetches the book list and loads the affinity tables, then either enters the story scene with a
 * chapter to resume or sets up the menu. A story launch asks the server first when the chapter is
 * unlocked or completed. Every launch ends in enterStory, which hands the chapter over through
 * GameStatus before it loads the scene. Failed requests repeat after the network alert, whereas an
 * answer that refuses the launch ends it.
 */
#include "game/menu/MainMenu.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/content/ContentArchive.h"
#include "game/account/PlayerAccount.h"
#include "game/affinity/Affinity.h"
#include "game/content/LoadingBar.h"
#include "game/content/Operation_LoadAssetBundle.h"
#include "game/content/SceneLoader.h"
#include "game/core/GameTrace.h"
#include "game/menu/MenuUI.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/rewards/AdFallback.h"
#include "game/server/ServerOperations.h"
#include "game/stage/SoundManager.h"

namespace {

constexpr const char* StoryScene = "Story";

// These overloads give the success flag one name, so that doUntilSuccess can take a login, which
// reports loginSuccess, as well as the operations that report apiSuccess.
bool succeeded(const Operation_Login& op) {
    return op.loginSuccess;
}
bool succeeded(const EndpointOperation& op) {
    return op.apiSuccess;
}
bool succeeded(const Operation_LoadAssetBundle& op) {
    return op.apiSuccess;
}

// Runs the operation `make` builds until it succeeds, with the network alert between attempts; `last`
// is the one that succeeded. Callers pass named values only: a temporary with a destructor inside a
// co_await expression is not safe with every compiler.
template <class Op>
engine::Task doUntilSuccess(const std::function<std::shared_ptr<Op>()>& make, std::shared_ptr<Op>& last) {
    for (;;) {
        // Each attempt needs a new operation; building it here also reads the account's IDs and
        // token again, so a retry uses their current values.
        last = make();
        co_await last;
        if (succeeded(*last))
            co_return;
        co_await NetworkAlert::doShowAndWait();
    }
}

// Waits, frame by frame, until the flag is set. The flag outlives the task, which may end with the
// scene while the popup that sets it is still up.
engine::Task doWaitFor(const std::shared_ptr<bool>& flag) {
    while (!*flag)
        co_await engine::NextFrame();
}

}  // namespace

void MainMenu::Start() {
    StartTask(doInit());
}

engine::Task MainMenu::doLogin() {
    PlayerAccount* account = PlayerAccount::Instance();
    std::shared_ptr<Operation_Login> login;
    const std::function<std::shared_ptr<Operation_Login>()> make = [account] {
        return std::make_shared<Operation_Login>(account->UserID(), account->FacebookID());
    };
    co_await doUntilSuccess(make, login);
    engine::Log::Info("Logined");
}

engine::Task MainMenu::doLoadBookList() {
    PlayerAccount* account = PlayerAccount::Instance();
    std::shared_ptr<Operation_GetBookList> books;
    const std::function<std::shared_ptr<Operation_GetBookList>()> make = [account] {
        return std::make_shared<Operation_GetBookList>(account->UserID(), account->Token());
    };
    co_await doUntilSuccess(make, books);
}

engine::Task MainMenu::doLoadAffinity() {
    std::shared_ptr<Operation_LoadAssetBundle> bundle;
    const std::function<std::shared_ptr<Operation_LoadAssetBundle>()> make = [] {
        return std::make_shared<Operation_LoadAssetBundle>(Affinity::BundleName);
    };
    co_await doUntilSuccess(make, bundle);
    std::shared_ptr<engine::ContentArchive> archive = bundle->mainBundle();
    // The reader holds its own reference to the archive, so the archive lives as long as the
    // reader does. With no archive, or no .json entry of that name, it returns nothing instead of
    // failing.
    Affinity::Instance()->LoadBookDictionaries(
        [archive](const std::string& name) -> std::optional<std::string> {
            std::optional<std::string> entry = archive ? archive->Find(name, {".json"}) : std::nullopt;
            if (!entry)
                return std::nullopt;
            return archive->ReadEntry(*entry);
        });
}

// Both keys must be stored and not negative, since -1 stands for a missing one; book 0 is
// accepted. The saved record must also still be Playing, so keys left over from a chapter that has
// since been completed lead to the normal menu.
std::shared_ptr<ChapterStatus> MainMenu::chapterToResume() const {
    const int book = engine::PlayerPrefs::GetInt(ResumeBookKey, -1);
    const int chapter = engine::PlayerPrefs::GetInt(ResumeChapterKey, -1);
    PlayerAccount* account = PlayerAccount::Instance();
    if (book < 0 || chapter < 0 || account->UserID().empty())
        return nullptr;
    std::shared_ptr<ChapterStatus> status = account->GetSaveData(book, chapter);
    return status && status->progressStatus() == Progress::Playing ? status : nullptr;
}

engine::Task MainMenu::doInit() {
    co_await doLogin();
    co_await doLoadBookList();
    // Subscribers hear this on the resume path too, because the choice between resuming and
    // showing the menu comes later.
    CatalogueLoaded.Invoke();
    co_await doLoadAffinity();

    if (std::shared_ptr<ChapterStatus> resume = chapterToResume()) {
        // A stored book 0 resumes as the prologue, book 3 as a story chapter.
        enterStory(resume,
                   resume->book_id <= 0 ? GameStatus::ChapterType::Prologue : GameStatus::ChapterType::Story);
        // The menu is not set up on this path, and ready stays false.
        co_return;
    }

    LoadingBar::ShowIcon();
    if (MenuUI* ui = UI.Get())
        co_await ui->Init();
    else
        engine::Log::Error("MainMenu has no MenuUI to set up");

    // A claim of the daily reward then finds a video ready.
    if (PlayerAccount::Instance()->DailyRewardTimes() >= 1)
        PreloadRewardedVideoWithFallback();
    // The loading image stays up until Init has finished, so that it covers the states while they
    // are set up.
    LoadingBar::HideIcon();
    LoadingBar::HideImage();
    if (SoundManager* sound = SoundManager::Instance())
        sound->ChangeBGMusic(BGM, MusicFadeSeconds);
    ready = true;
}

void MainMenu::enterStory(const std::shared_ptr<ChapterStatus>& chapter, GameStatus::ChapterType type) {
    GameStatus* status = GameStatus::Instance();
    // The chapter and its type go into GameStatus before the two events, so that listeners, and
    // the scene loaded last, find them in place.
    status->CurrentChapter = chapter;
    status->SetCurrentChapterType(type);
    Launching.Invoke(*chapter, type);
    GameTrace::ChapterLaunched().Invoke(chapter->book_id, chapter->chapter_id,
                                        GameStatus::ChapterTypeName(type));
    SceneLoader::Instance()->LoadScene(StoryScene);
}

void MainMenu::StartBook(std::shared_ptr<ChapterStatus> chapter) {
    if (!chapter) {
        engine::Log::Warning("StartBook was given no chapter");
        return;
    }
    // The task's first step runs inside this call, so the guard is as good here as in the task.
    if (loadingBook)
        return;
    // Set before the task starts: for a chapter that can't be launched the task clears the flag
    // within StartTask, and setting it afterwards would leave it stuck at true.
    loadingBook = true;
    StartTask(doStartBook(std::move(chapter)));
}

void MainMenu::StartCG(std::shared_ptr<ChapterStatus> chapter) {
    if (!chapter) {
        engine::Log::Warning("StartCG was given no chapter");
        return;
    }
    LoadingBar::ShowIcon();
    LoadingBar::ShowImage();
    enterStory(chapter, GameStatus::ChapterType::CG);
}

// Looks at the result code of a request that has already succeeded: 103 and 104 refuse, and with
// any other code the launch goes on.
bool MainMenu::refuses(int resultCode) {
    if (resultCode == ResultNotEnoughDiamond) {
        engine::Log::Info("Not enough diamond?");
        return true;
    }
    if (resultCode == ResultNotEnoughHeart) {
        engine::Log::Info("Not enough heart");
        return true;
    }
    return false;
}

engine::Task MainMenu::doGiveUp(int resultCode) {
    if (resultCode == ResultNotEnoughHeart) {
        // The alert goes up over the busy icon, which stays until it is answered.
        auto pressed = std::make_shared<bool>(false);
        AlertPopup::ShowDefault({NetworkAlert::Title, NotEnoughDiamondsText, NetworkAlert::Button,
                                 [pressed] { *pressed = true; }});
        co_await doWaitFor(pressed);
    }
    LoadingBar::HideIcon();
    // Cleared only after the alert has been answered, so no other story launch starts while it is
    // up. Callers must return right after this task, which ends nothing but the busy state.
    loadingBook = false;
}

// Takes one of three ways by progress. Unlocked tells the server of a start, Completed asks the
// player and then tells it of a restart, and Playing goes straight to the scene. After an accepted
// answer the player waits 1.2 s and then 1 s, 2.2 s in all; a chapter in play waits only the 1 s.
// Each early return has to clear loadingBook, itself or through doGiveUp, or later calls to
// StartBook would do nothing.
engine::Task MainMenu::doStartBook(std::shared_ptr<ChapterStatus> chapter) {
    PlayerAccount* account = PlayerAccount::Instance();
    const std::function<std::shared_ptr<Operation_StartChapter>()> makeStart = [account, chapter] {
        return std::make_shared<Operation_StartChapter>(account->UserID(), account->Token(), chapter->book_id,
                                                        chapter->chapter_id);
    };
    const std::function<std::shared_ptr<Operation_RestartChapter>()> makeRestart = [account, chapter] {
        return std::make_shared<Operation_RestartChapter>(account->UserID(), account->Token(),
                                                          chapter->book_id, chapter->chapter_id);
    };
    std::shared_ptr<Operation_StartChapter> start;
    std::shared_ptr<Operation_RestartChapter> restart;
    // Two flags, because "No" must end the wait as well: one says that a button was pressed, the
    // other which one.
    auto answered = std::make_shared<bool>(false);
    auto restartWanted = std::make_shared<bool>(false);

    const Progress progress = chapter->progressStatus();
    if (progress == Progress::Unlocked) {
        LoadingBar::ShowIcon();
        co_await doUntilSuccess(makeStart, start);
        engine::Log::Info(start->result);
        if (refuses(start->resultCode)) {
            co_await doGiveUp(start->resultCode);
            co_return;
        }
        LoadingBar::ShowIcon();
        co_await engine::Seconds(AnswerWaitSeconds);
    } else if (progress == Progress::Completed) {
        ModalPopup::ShowDefault({RestartTitle, RestartText, "Yes", "No",
                                 [answered, restartWanted] {
                                     *restartWanted = true;
                                     *answered = true;
                                 },
                                 [answered] { *answered = true; }});
        co_await doWaitFor(answered);
        if (!*restartWanted) {
            loadingBook = false;
            co_return;
        }
        LoadingBar::ShowIcon();
        co_await doUntilSuccess(makeRestart, restart);
        if (refuses(restart->resultCode)) {
            co_await doGiveUp(restart->resultCode);
            co_return;
        }
        // Comes after the refusal check, so that a refused restart leaves the account's records as
        // they were.
        mirrorRestart(*chapter);
        LoadingBar::ShowIcon();
        co_await engine::Seconds(AnswerWaitSeconds);
    } else if (progress != Progress::Playing) {
        loadingBook = false;
        co_return;
    }

    LoadingBar::ShowIcon();
    LoadingBar::ShowImage();
    co_await engine::Seconds(EnterWaitSeconds);
    enterStory(chapter, GameStatus::ChapterType::Story);
    loadingBook = false;
}

void MainMenu::mirrorRestart(ChapterStatus& chapter) {
    // The server has reset the book from this chapter on; the account's records follow it.
    chapter.is_completed_chapter = false;
    // Restarting chapter 3 of a book with records 2, 3 and 4 raises reset_count on 3 and 4 and
    // sets chapter_index to -1 on all three. With no records for the book, only the chapter passed
    // in changes.
    if (auto saved = PlayerAccount::Instance()->GetSaveData(chapter.book_id))
        for (const std::shared_ptr<ChapterStatus>& other : *saved) {
            if (other->chapter_id >= chapter.chapter_id)
                ++other->reset_count;
            other->chapter_index = -1;
        }
    // Must follow the loop: the chapter is normally one of the account's own records, so the loop
    // has just set its index to -1.
    chapter.chapter_index = 0;
}
