// The menu scene's start-up, main screen and chapter launch, played against the reference server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/InputDispatcher.h"
#include "engine/KeyValueStore.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "game/account/BookList.h"
#include "game/account/GameStatus.h"
#include "game/affinity/Affinity.h"
#include "game/content/LoadingBar.h"
#include "game/menu/BookSelect.h"
#include "game/menu/Tutorial.h"
#include "game/menu/UIState_Main_Main.h"
#include "game/menu/UIState_Main_Setting.h"
#include "scenes/MenuGameFixture.h"

namespace {

using MainMenuFlow = menutest::MenuGameFixture;

// Counts lines that contain the part, not its occurrences: a line that holds it twice adds one.
// The tests take the count from the server's log before and after an action, so requests made
// while preparing the player cancel out.
int countLines(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(part) != std::string::npos;
    return n;
}

TEST_F(MainMenuFlow, TheMenuLogsInLoadsTheCatalogueAndTheAffinityTablesAndOpensTheMainScreen) {
    newPlayer();
    MainMenu* menu = openMenuAndWait();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Logined"));
    EXPECT_EQ(MenuUI::StateName(menu->UI->ActiveState()), "UIState_Main_Main");
    EXPECT_FALSE(LoadingBar::IsLoading());
    ASSERT_EQ(Affinity::Instance()->dictionaries.size(), 1u);
    ASSERT_EQ(Affinity::Instance()->unlockablesDictionaries.size(), 1u);

    // The carousel holds the catalogue's main book, named for presses, with its cover.
    engine::GameObject* book = eng.FindObject(MainMenuScene::BookButtonName(1));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetComponent<engine::Image>()->sprite, "bg/harbour_dusk");
    // The fixture's default catalogue puts one book in the carousel; CarouselInput below asks for
    // a fuller one.
    EXPECT_EQ(menu->UI->BookSelect->BookButtonObjects.size(), 1u);
}

TEST_F(MainMenuFlow, TheTutorialCountsDownThroughTheSettingsAndBackButtons) {
    newPlayer();
    // The stage is stored before the menu opens, so the main screen starts at stage 2. Opening the
    // settings lowers it by one and the way back shows the object of the new stage: 2, 1, 0 and
    // finally -1, where no object is active.
    prefs.SetInt("TUTORIAL_STAGE", 2);
    MainMenu* menu = openMenuAndWait();
    Tutorial* tutorial = menu->UI->GetState<UIState_Main_Main>()->tutorial.Get();
    for (int stage : {2, 1, 0}) {
        SCOPED_TRACE(stage);
        harness.StepFor(0.7);
        EXPECT_EQ(tutorial->ActiveTutorialObject(), tutorial->TutorialObjects[stage].Get());
        // Only stage 0 hides the button panel.
        EXPECT_EQ(menu->UI->ButtonPanel->gameObject()->ActiveSelf(), stage != 0);
        ASSERT_TRUE(press(MainMenuScene::SettingsButtonName));
        // The press on the settings button does the counting, and the stored value is already
        // lower before the player goes back.
        EXPECT_EQ(prefs.GetInt("TUTORIAL_STAGE"), stage - 1);
        harness.StepFor(0.7);
        ASSERT_TRUE(press(MainMenuScene::BackButtonName));
        EXPECT_EQ(menu->UI->ActiveState(), menu->UI->GetState<UIState_Main_Main>());
    }
    harness.StepFor(0.7);
    EXPECT_EQ(tutorial->ActiveTutorialObject(), nullptr);
    EXPECT_EQ(prefs.GetInt("TUTORIAL_STAGE"), -1);
}

// One resume attempt: the chapter left behind, the row it was saved at, and the chapter type it
// must launch as.
struct ResumeCase {
    // Becomes part of the test's name, so it must be unique among the cases and made of letters
    // and digits.
    const char* name;
    int book;
    int chapter;
    int savedRow;
    GameStatus::ChapterType expected;  // Not_Set: the menu opens instead
};

class ResumeTest : public menutest::MenuGameFixture, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(ResumeTest, AChapterLeftInTheMiddleIsResumedWithoutTheMenu) {
    const ResumeCase& c = GetParam();
    newPlayer();
    startChapter(c.book, c.chapter);
    saveChapterAt(c.book, c.chapter, c.savedRow);
    // The two ids mark the chapter to resume and must be stored before the menu opens. They are
    // not enough by themselves: in the NotStarted case they are set as well, but the saved row is
    // 0 and the menu opens normally.
    prefs.SetInt("RESUME_BOOKID", c.book);
    prefs.SetInt("RESUME_CHAPTERID", c.chapter);

    // Opened without waiting for Ready, because a resumed chapter leaves for the story before the
    // menu is set up. This also lets the handler below be added before the launch happens.
    MainMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> launches;
    menu->Launching.Add([&](const ChapterStatus& chapter, GameStatus::ChapterType) {
        launches.push_back(chapter.bundle_name());
    });
    if (c.expected == GameStatus::ChapterType::Not_Set) {
        ASSERT_TRUE(stepUntil([&] { return menu->Ready(); }));
        EXPECT_TRUE(launches.empty());
        EXPECT_NE(menu->UI->ActiveState(), nullptr);
        return;
    }
    ASSERT_TRUE(stepUntil([&] { return activeScene() == GameScenes::Story; }));
    // Comparing the whole list also proves that there was a single launch: "bk1_ch1" for the Story
    // case, "bk0_ch1" for the Prologue case.
    EXPECT_EQ(launches,
              std::vector<std::string>{"bk" + std::to_string(c.book) + "_ch" + std::to_string(c.chapter)});
    EXPECT_FALSE(log.Contains(engine::LogLevel::Info, "Init Start")) << "the menu is not set up";
    GameStatus* status = GameStatus::Instance();
    ASSERT_NE(status->CurrentChapter, nullptr);
    // Two shared pointers are compared, so the current chapter must be the account's own record
    // and not an equal copy.
    EXPECT_EQ(status->CurrentChapter, PlayerAccount::Instance()->GetSaveData(c.book, c.chapter));
    EXPECT_EQ(status->CurrentChapterType(), c.expected);
}

// The two cases saved at row 40 differ only in the book: book 1 resumes as a story and book 0 as
// the prologue. The third keeps book 1 but has row 0, so there is nothing to resume.
INSTANTIATE_TEST_SUITE_P(
    MainMenuFlow, ResumeTest,
    ::testing::Values(ResumeCase{"Story", 1, 1, 40, GameStatus::ChapterType::Story},
                      ResumeCase{"Prologue", 0, 1, 40, GameStatus::ChapterType::Prologue},
                      ResumeCase{"NotStarted", 1, 1, 0, GameStatus::ChapterType::Not_Set}),
    [](const ::testing::TestParamInfo<ResumeCase>& info) { return std::string(info.param.name); });

TEST_F(MainMenuFlow, RestartingAChapterMirrorsTheServersResetInTheAccount) {
    newPlayer();
    // Chapters 1 to 5 are started and 1 to 4 completed, so restarting chapter 3 has completed
    // chapters on both sides of it and an uncompleted one at the end.
    for (int chapter = 1; chapter <= 5; ++chapter)
        startChapter(1, chapter);
    for (int chapter = 1; chapter <= 4; ++chapter)
        completeChapter(1, chapter);
    MainMenu* menu = openMenuAndWait();
    PlayerAccount* account = PlayerAccount::Instance();
    std::shared_ptr<ChapterStatus> third = account->GetSaveData(1, 3);
    ASSERT_EQ(third->progressStatus(), Progress::Completed);
    const std::vector<std::shared_ptr<ChapterStatus>> before = account->GetSaveData(1).value();
    // Copies are taken by value because "before" holds pointers to the live records. Those change
    // with the restart, and comparing them with themselves would prove nothing.
    std::vector<ChapterStatus> saved;
    for (const auto& chapter : before)
        saved.push_back(*chapter);

    // "No" changes nothing and lets the next launch through at once.
    menu->StartBook(third);
    std::string title, text;
    ASSERT_TRUE(answerPopup("No", &title, &text));
    EXPECT_EQ(title, "Restart Chapter");
    EXPECT_EQ(text, "Are you sure want to restart chapter?\nYou will lose your progress!");
    ASSERT_TRUE(stepUntil([&] { return !menu->LoadingBook(); }, 2));
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(*before[i], saved[i]);

    const int actionsBefore = countLines(server.LogLines(), "updateUserAction");
    // Both calls are made before a frame is stepped and before the question is answered, so the
    // second finds the first still under way.
    menu->StartBook(third);
    menu->StartBook(third);
    ASSERT_TRUE(answerPopup("Yes"));
    ASSERT_TRUE(stepUntil([&] { return activeScene() == GameScenes::Story; }));
    EXPECT_EQ(countLines(server.LogLines(), "updateUserAction"), actionsBefore + 1)
        << "two quick confirmations start one launch";
    const auto after = account->GetSaveData(1);
    ASSERT_TRUE(after);
    for (const auto& chapter : *after) {
        SCOPED_TRACE(chapter->chapter_id);
        // The copies are in chapter order starting at chapter 1, so chapter 3 is found at index 2.
        const ChapterStatus& old = saved[static_cast<std::size_t>(chapter->chapter_id - 1)];
        // The reset reaches from the restarted chapter to the end of the book: the count goes up
        // by one for chapters 3, 4 and 5 and stays as it was for 1 and 2.
        EXPECT_EQ(chapter->reset_count, old.reset_count + (chapter->chapter_id >= 3 ? 1 : 0));
        // The restarted chapter stands at index 0; the other four, including those before it, are
        // at -1.
        EXPECT_EQ(chapter->chapter_index, chapter->chapter_id == 3 ? 0 : -1);
        // Only chapter 3 loses its completion. Chapter 5 had none before, so it stays uncompleted.
        EXPECT_EQ(chapter->is_completed_chapter, chapter->chapter_id != 3 && old.is_completed_chapter);
    }
    // Index 3 is chapter 4 before the restart. Without this check the comparison in the loop would
    // also pass if the chapter had never been completed.
    EXPECT_TRUE(saved[3].is_completed_chapter) << "chapter 4 keeps its completion";
    EXPECT_EQ(GameStatus::Instance()->CurrentChapter, third);
    EXPECT_EQ(GameStatus::Instance()->CurrentChapterType(), GameStatus::ChapterType::Story);
}

TEST_F(MainMenuFlow, NotEnoughHeartsShowsItsAlertAndLeavesTheMenuUsable) {
    newPlayer();
    startChapter(1, 1);
    // Completing chapter 1 is what unlocks chapter 2, the chapter that the player then cannot pay
    // for.
    completeChapter(1, 1);
    MainMenu* menu = openMenuAndWait();
    std::shared_ptr<ChapterStatus> second = PlayerAccount::Instance()->GetSaveData(1, 2);
    ASSERT_EQ(second->progressStatus(), Progress::Unlocked);
    // A copy by value, to show after the refusals that the account's record was left untouched.
    const ChapterStatus saved = *second;

    // The second round shows that a refused launch leaves nothing behind that would block or
    // change the next one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        menu->StartBook(second);
        ASSERT_TRUE(stepUntil([] { return PersistentOverlay::PressablePopup() != nullptr; }));
        EXPECT_TRUE(LoadingBar::Instance()->ShowingIcon()) << "the icon stays up under the alert";
        std::string title, text;
        ASSERT_TRUE(answerPopup("Okay", &title, &text));
        EXPECT_EQ(title, "Opps");
        EXPECT_EQ(text, "You don't have enough diamonds!");
        // The launch is over only when LoadingBook is false, which comes after the alert is
        // answered; the icon is expected to be gone by then.
        ASSERT_TRUE(stepUntil([&] { return !menu->LoadingBook(); }));
        EXPECT_FALSE(LoadingBar::Instance()->ShowingIcon());
        EXPECT_EQ(*second, saved);
        EXPECT_EQ(activeScene(), GameScenes::MainMenu);
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Not enough heart"));
}

// The network alerts of the start-up and of a launch go up over the loading overlay, which stays as the
// flow left it: the start-up's picture and icon, the launch's icon.
TEST_F(MainMenuFlow, TheNetworkAlertsOfStartUpAndLaunchAreAnsweredWithTheLoadingLeftUp) {
    newPlayer();
    const std::string server = engine::Settings::Current().GetString("GAME_SERVER_URL");
    // Changed after the player is made and before the menu opens, so that it is the start-up's own
    // requests that fail.
    engine::Settings::Current().Set("GAME_SERVER_URL", "http://127.0.0.1:9/");
    // As the title screen hands over to the menu.
    LoadingBar::ShowImage();
    LoadingBar::ShowIcon();
    MainMenu* menu = openMenu();
    // The menu cannot be waited for here, since it does not get ready until the alert is answered.
    ASSERT_TRUE(stepUntil([] { return PersistentOverlay::PressablePopup() != nullptr; }));
    EXPECT_TRUE(LoadingBar::Instance()->ShowingImage());
    EXPECT_TRUE(LoadingBar::Instance()->ShowingIcon());
    // The address is put back before the alert is answered, so the retry that follows reaches the
    // server and the start-up can finish.
    engine::Settings::Current().Set("GAME_SERVER_URL", server);
    std::string title;
    ASSERT_TRUE(answerPopup("Okay", &title));
    EXPECT_EQ(title, "Opps");
    ASSERT_TRUE(stepUntil([&] { return menu->Ready(); }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Logined"));

    std::shared_ptr<ChapterStatus> first = PlayerAccount::Instance()->GetSaveData(1, 1);
    bool launched = false;
    // Added once the menu is ready, so it reports only the launch below.
    menu->Launching.Add([&](const ChapterStatus&, GameStatus::ChapterType) { launched = true; });
    // The same failure again, now for a launch: the menu is already logged in, and the request
    // made by StartBook is the one that gets no answer.
    engine::Settings::Current().Set("GAME_SERVER_URL", "http://127.0.0.1:9/");
    menu->StartBook(first);
    ASSERT_TRUE(stepUntil([] { return PersistentOverlay::PressablePopup() != nullptr; }));
    EXPECT_TRUE(LoadingBar::Instance()->ShowingIcon());
    engine::Settings::Current().Set("GAME_SERVER_URL", server);
    ASSERT_TRUE(answerPopup("Okay"));
    ASSERT_TRUE(stepUntil([&] { return launched; }));
}

TEST_F(MainMenuFlow, APlayingChapterContinuesWithoutTheServerAfterOneSecond) {
    newPlayer();
    startChapter(1, 1);
    saveChapterAt(1, 1, 30);
    MainMenu* menu = openMenuAndWait();
    std::shared_ptr<ChapterStatus> first = PlayerAccount::Instance()->GetSaveData(1, 1);
    // A row saved in a started chapter makes it Playing, the status that lets it continue without
    // a new request.
    ASSERT_EQ(first->progressStatus(), Progress::Playing);
    const int requestsBefore = countLines(server.LogLines(), "updateUserAction");
    bool launched = false;
    menu->Launching.Add([&](const ChapterStatus&, GameStatus::ChapterType) { launched = true; });

    menu->StartBook(first);
    EXPECT_TRUE(LoadingBar::Instance()->ShowingImage());
    // The two waits bracket the one-second delay: nothing has launched after 0.95 s, and the
    // launch has happened by 1.05 s.
    harness.StepFor(0.95);
    EXPECT_FALSE(launched);
    harness.StepFor(0.1);
    EXPECT_TRUE(launched);
    // The count was taken after the player was prepared, so an equal number means that continuing
    // sent no user action.
    EXPECT_EQ(countLines(server.LogLines(), "updateUserAction"), requestsBefore);
    EXPECT_EQ(GameStatus::Instance()->CurrentChapterType(), GameStatus::ChapterType::Story);
}

}  // namespace

namespace {

TEST_F(MainMenuFlow, AGalleryChapterPlaysAtOnceWithoutTheServer) {
    newPlayer();
    MainMenu* menu = openMenuAndWait();
    std::shared_ptr<ChapterStatus> memory = PlayerAccount::Instance()->GetSaveData(104, 1);
    const int actionsBefore = countLines(server.LogLines(), "updateUserAction");
    std::vector<std::string> launches;
    // The type is folded into the recorded text, with " ?" for anything but CG, so one comparison
    // checks the chapter, the type and the number of launches.
    menu->Launching.Add([&](const ChapterStatus& chapter, GameStatus::ChapterType type) {
        launches.push_back(chapter.bundle_name() + (type == GameStatus::ChapterType::CG ? " CG" : " ?"));
    });

    menu->StartCG(memory);
    // No frame is stepped between the call and this check: the launch is reported from within
    // StartCG, and only the change of scene takes further frames.
    EXPECT_EQ(launches, std::vector<std::string>{"bk104_ch1 CG"});
    EXPECT_TRUE(LoadingBar::Instance()->ShowingIcon());
    EXPECT_TRUE(LoadingBar::Instance()->ShowingImage());
    EXPECT_EQ(GameStatus::Instance()->CurrentChapter, memory);
    ASSERT_TRUE(stepUntil([&] { return activeScene() == GameScenes::Story; }));
    EXPECT_EQ(countLines(server.LogLines(), "updateUserAction"), actionsBefore);
}

// Plays the menu with the kShelf catalogue, which fills the carousel with seven books, enough for
// it to scroll.
class CarouselInput : public menutest::MenuGameFixture {
protected:
    CarouselInput() : MenuGameFixture(menutest::kShelf) {}

    // The middle of book i's cover, in canvas units, with the carousel scrolled to `scrolledX`.
    static engine::Vec2 cover(int i, float scrolledX) { return {224 + 361.0f * i + scrolledX, 920 - 365}; }
};

TEST_F(CarouselInput, ADragAcrossTheCoversScrollsTheCarouselAndATapSelectsABook) {
    newPlayer();
    MainMenu* menu = openMenuAndWait();
    harness.StepFor(1);
    BookSelect* books = menu->UI->BookSelect.Get();
    ASSERT_EQ(books->BookButtonObjects.size(), 7u);
    engine::RectTransform* content = books->scroll->content.Get();

    engine::InputDispatcher& input = eng.Input();
    // The press, ten moves of 40 units and the release are queued together and handled in a single
    // step. The pointer goes from x 585 to 185, which is 400 units to the left.
    input.QueuePointerDown(cover(1, 0));
    for (int step = 1; step <= 10; ++step)
        input.QueuePointerMove(cover(1, 0) - engine::Vec2(40.0f * step, 0));
    input.QueuePointerUp(cover(1, 0) - engine::Vec2(400, 0));
    harness.Step();
    const float scrolled = content->anchoredPosition.x;
    // The limit is looser than the 400 units of the drag, so the test does not depend on the exact
    // distance scrolled.
    EXPECT_LT(scrolled, -300) << "the drag moved the covers";
    for (auto& book : books->BookButtonObjects)
        EXPECT_TRUE(book->interactable) << "a drag is no press";
    harness.StepFor(1);

    // Read again after a second because the carousel may move on after the release; the tap has to
    // aim at where the covers came to rest. At -400, for example, book 3 would be at x 907.
    const float rested = content->anchoredPosition.x;
    input.QueuePointerDown(cover(3, rested));
    input.QueuePointerUp(cover(3, rested));
    harness.Step();
    // A tap without movement counts as a press, and selecting one book disables the buttons of all
    // seven.
    for (auto& book : books->BookButtonObjects)
        EXPECT_FALSE(book->interactable) << "the carousel went into its selection";
    harness.StepFor(2.5);
    // Index 3 is the cover that was tapped. It has moved to the home slot, and the content is back
    // at 0, so the scroll no longer shifts it.
    EXPECT_EQ(menu->UI->BookSelect->BookButtonObjects[3]
                  ->gameObject()
                  ->GetComponent<engine::RectTransform>()
                  ->anchoredPosition,
              BookSelect::HomeSlot);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
}

}  // namespace

namespace {

// Keeps each event as its name and its number of parameters, so an event without parameters reads
// "gallery_button_pressed/0".
struct RecordingAnalytics : engine::AnalyticsClient {
    std::vector<std::string> events;
    void LogEvent(std::string_view name, std::span<const engine::AnalyticsParameter> parameters) override {
        events.push_back(std::string(name) + "/" + std::to_string(parameters.size()));
    }
};

TEST_F(MainMenuFlow, TheGalleryButtonReportsItsEventOnceTheMainScreenTakesPresses) {
    RecordingAnalytics analytics;
    // Set before the menu opens, so events from the start-up would be recorded too and would show
    // up in the empty check below.
    engine::Analytics::SetClient(&analytics);
    newPlayer();
    MainMenu* menu = openMenuAndWait();
    // A true result means only that the button could be pressed, not that the screen acted on it.
    ASSERT_TRUE(press(MainMenuScene::GalleryButtonName)) << "the panel is up";
    EXPECT_TRUE(analytics.events.empty()) << "not yet active";
    harness.StepFor(0.7);
    ASSERT_TRUE(press(MainMenuScene::GalleryButtonName));
    // Exactly one event: the early press was dropped and not kept for later.
    EXPECT_EQ(analytics.events, std::vector<std::string>{"gallery_button_pressed/0"});
    EXPECT_EQ(MenuUI::StateName(menu->UI->ActiveState()), "UIState_Main_Gallery");
    // The client was given by address and the recorder lives only as long as this test, so it is
    // taken out before it goes.
    engine::Analytics::SetClient(nullptr);
}

}  // namespace
