#pragma once
// The driver of the menu scene: when the scene starts it logs in again, fetches the book catalogue,
// loads the affinity tables, and either resumes a chapter the player was in the middle of or sets up
// the menu's states. It also launches chapters: StartBook for a story chapter (telling the server
// first for a start or a restart), StartCG for a gallery replay. It draws nothing.

#include <memory>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "game/account/ChapterStatus.h"
#include "game/account/GameStatus.h"
#include "game/menu/Forward.h"

class MainMenu : public engine::Component {
public:
    static constexpr const char* ResumeBookKey = "RESUME_BOOKID";
    static constexpr const char* ResumeChapterKey = "RESUME_CHAPTERID";
    static constexpr const char* RestartTitle = "Restart Chapter";
    static constexpr const char* RestartText =
        "Are you sure want to restart chapter?\nYou will lose your progress!";
    static constexpr const char* NotEnoughDiamondsText = "You don't have enough diamonds!";
    static constexpr int ResultNotEnoughDiamond = 103;
    static constexpr int ResultNotEnoughHeart = 104;
    // The waits on the game clock after a server answer and before the scene load.
    static constexpr double AnswerWaitSeconds = 1.2;
    static constexpr double EnterWaitSeconds = 1;
    static constexpr float MusicFadeSeconds = 1.2f;

    engine::Handle<MenuUI> UI;
    // The menu's music.
    engine::AudioClipRef BGM;

    // Launches a story chapter: the account's own record of it, so that a restart is seen by the
    // account. Returns at once; a second call while a launch runs does nothing.
    void StartBook(std::shared_ptr<ChapterStatus> chapter);
    // Plays a CG chapter at once, without the server.
    void StartCG(std::shared_ptr<ChapterStatus> chapter);

    // Mirrors a restart the server accepted in the account's records of the book.
    static void mirrorRestart(ChapterStatus& chapter);

    bool LoadingBook() const { return loadingBook; }
    // Whether the start-up task has finished setting up the menu.
    bool Ready() const { return ready; }

    // Raised once the book catalogue has arrived, before the menu's states are set up: the scene fills
    // what it shows from the catalogue then.
    engine::Event<> CatalogueLoaded;
    // Raised just before the story scene is loaded, with the chapter and its kind of run.
    engine::Event<const ChapterStatus&, GameStatus::ChapterType> Launching;

protected:
    void Start() override;

private:
    engine::Task doInit();
    engine::Task doStartBook(std::shared_ptr<ChapterStatus> chapter);
    // Whether a start or restart answer refuses the launch (logged); doGiveUp then ends it.
    static bool refuses(int resultCode);
    engine::Task doGiveUp(int resultCode);
    engine::Task doLogin();
    engine::Task doLoadBookList();
    engine::Task doLoadAffinity();
    // The resumed chapter, when the player left the game in the middle of one.
    std::shared_ptr<ChapterStatus> chapterToResume() const;
    void enterStory(const std::shared_ptr<ChapterStatus>& chapter, GameStatus::ChapterType type);

    bool loadingBook = false;
    bool ready = false;
};
