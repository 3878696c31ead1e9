#include "game/menu/MainMenu.h"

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
#include "game/menu/MenuUI.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/server/ServerOperations.h"
#include "game/stage/SoundManager.h"

namespace {

constexpr const char* StoryScene = "Story";

// Runs the operation `make` builds until it succeeds, with the network alert between attempts.
template <class Op, class Make, class Succeeded>
engine::Task doUntilSuccess(Make make, Succeeded succeeded, std::shared_ptr<Op>& last) {
    for (;;) {
        last = make();
        co_await last;
        if (succeeded(*last))
            co_return;
        co_await NetworkAlert::doShowAndWait();
    }
}

// Shows the alert and waits until its button was pressed. The flag outlives the task, which may end
// with the scene while the alert is still up.
engine::Task doAlertAndWait(std::string title, std::string text, std::string button) {
    auto pressed = std::make_shared<bool>(false);
    AlertPopup::ShowDefault(
        {std::move(title), std::move(text), std::move(button), [pressed] { *pressed = true; }});
    co_await engine::Until([pressed] { return *pressed; });
}

}  // namespace

void MainMenu::Start() {
    StartTask(doInit());
}

engine::Task MainMenu::doLogin() {
    PlayerAccount* account = PlayerAccount::Instance();
    std::shared_ptr<Operation_Login> login;
    co_await doUntilSuccess<Operation_Login>(
        [account] { return std::make_shared<Operation_Login>(account->UserID(), account->FacebookID()); },
        [](const Operation_Login& op) { return op.loginSuccess; }, login);
    engine::Log::Info("Logined");
}

engine::Task MainMenu::doLoadBookList() {
    PlayerAccount* account = PlayerAccount::Instance();
    std::shared_ptr<Operation_GetBookList> books;
    co_await doUntilSuccess<Operation_GetBookList>(
        [account] { return std::make_shared<Operation_GetBookList>(account->UserID(), account->Token()); },
        [](const Operation_GetBookList& op) { return op.apiSuccess; }, books);
}

engine::Task MainMenu::doLoadAffinity() {
    std::shared_ptr<Operation_LoadAssetBundle> bundle;
    co_await doUntilSuccess<Operation_LoadAssetBundle>(
        [] { return std::make_shared<Operation_LoadAssetBundle>(Affinity::BundleName); },
        [](const Operation_LoadAssetBundle& op) { return op.apiSuccess; }, bundle);
    std::shared_ptr<engine::ContentArchive> archive = bundle->mainBundle();
    Affinity::Instance()->LoadBookDictionaries(
        [archive](const std::string& name) -> std::optional<std::string> {
            std::optional<std::string> entry = archive ? archive->Find(name, {".json"}) : std::nullopt;
            if (!entry)
                return std::nullopt;
            return archive->ReadEntry(*entry);
        });
}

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
    co_await doLoadAffinity();

    if (std::shared_ptr<ChapterStatus> resume = chapterToResume()) {
        enterStory(resume,
                   resume->book_id <= 0 ? GameStatus::ChapterType::Prologue : GameStatus::ChapterType::Story);
        co_return;
    }

    LoadingBar::ShowIcon();
    if (MenuUI* ui = UI.Get())
        co_await ui->Init();
    else
        engine::Log::Error("MainMenu has no MenuUI to set up");

    LoadingBar::HideIcon();
    LoadingBar::HideImage();
    if (SoundManager* sound = SoundManager::Instance())
        sound->ChangeBGMusic(BGM, MusicFadeSeconds);
    ready = true;
}

void MainMenu::enterStory(const std::shared_ptr<ChapterStatus>& chapter, GameStatus::ChapterType type) {
    GameStatus* status = GameStatus::Instance();
    status->CurrentChapter = chapter;
    status->SetCurrentChapterType(type);
    Launching.Invoke(*chapter, type);
    SceneLoader::Instance()->LoadScene(StoryScene);
}

void MainMenu::StartBook(std::shared_ptr<ChapterStatus> chapter) {
    if (!chapter) {
        engine::Log::Warning("StartBook was given no chapter");
        return;
    }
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

engine::Task MainMenu::doStartBook(std::shared_ptr<ChapterStatus> chapter) {
    if (loadingBook)
        co_return;
    loadingBook = true;
    PlayerAccount* account = PlayerAccount::Instance();

    // How a server answer ends the launch: false for the codes that give up.
    auto answerEnds = [](int resultCode) -> bool {
        if (resultCode == ResultNotEnoughDiamond) {
            engine::Log::Info("Not enough diamond?");
            return true;
        }
        if (resultCode == ResultNotEnoughHeart) {
            engine::Log::Info("Not enough heart");
            return true;
        }
        return false;
    };
    auto giveUp = [this] {
        LoadingBar::HideIcon();
        loadingBook = false;
    };

    const Progress progress = chapter->progressStatus();
    if (progress == Progress::Unlocked) {
        LoadingBar::ShowIcon();
        std::shared_ptr<Operation_StartChapter> start;
        co_await doUntilSuccess<Operation_StartChapter>(
            [account, chapter] {
                return std::make_shared<Operation_StartChapter>(account->UserID(), account->Token(),
                                                                chapter->book_id, chapter->chapter_id);
            },
            [](const Operation_StartChapter& op) { return op.apiSuccess; }, start);
        engine::Log::Info(start->result);
        if (answerEnds(start->resultCode)) {
            if (start->resultCode == ResultNotEnoughHeart)
                co_await doAlertAndWait(NetworkAlert::Title, NotEnoughDiamondsText, NetworkAlert::Button);
            giveUp();
            co_return;
        }
        LoadingBar::ShowIcon();
        co_await engine::Seconds(AnswerWaitSeconds);
    } else if (progress == Progress::Completed) {
        auto answer = std::make_shared<std::optional<bool>>();
        ModalPopup::ShowDefault({RestartTitle, RestartText, "Yes", "No", [answer] { *answer = true; },
                                 [answer] { *answer = false; }});
        co_await engine::Until([answer] { return answer->has_value(); });
        if (!**answer) {
            loadingBook = false;
            co_return;
        }
        LoadingBar::ShowIcon();
        std::shared_ptr<Operation_RestartChapter> restart;
        co_await doUntilSuccess<Operation_RestartChapter>(
            [account, chapter] {
                return std::make_shared<Operation_RestartChapter>(account->UserID(), account->Token(),
                                                                  chapter->book_id, chapter->chapter_id);
            },
            [](const Operation_RestartChapter& op) { return op.apiSuccess; }, restart);
        if (answerEnds(restart->resultCode)) {
            if (restart->resultCode == ResultNotEnoughHeart)
                co_await doAlertAndWait(NetworkAlert::Title, NotEnoughDiamondsText, NetworkAlert::Button);
            giveUp();
            co_return;
        }
        // The server has reset the book from this chapter on; the account mirrors it.
        chapter->is_completed_chapter = false;
        if (auto saved = account->GetSaveData(chapter->book_id))
            for (const std::shared_ptr<ChapterStatus>& other : *saved) {
                if (other->chapter_id >= chapter->chapter_id)
                    ++other->reset_count;
                other->chapter_index = -1;
            }
        chapter->chapter_index = 0;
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
