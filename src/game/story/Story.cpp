/*
 * Runs one chapter from loading to leaving. Start() launches doInit(), which waits for the
 * archives, builds the script library over them and hands control to startPlayback(); from then on
 * the dialogue system drives the rows. For tracked runs each row start comes back through
 * UpdateProgress(), which writes into the ChapterStatus shared with GameStatus, and
 * saveOnTheWayOut() passes that same object to the account. Both ways out, the menu button and a
 * reported completion, end in GoMenu(), while OnDisable() gives the archives back.
 */
#include "game/story/Story.h"

#include "engine/AssetFolders.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/analytics/AnalyticsClient.h"
#include "engine/services/Browser.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/UITweens.h"
#include "game/account/PlayerAccount.h"
#include "game/content/AssetBundleManager.h"
#include "game/content/LoadingBar.h"
#include "game/content/Operation_LoadAssetBundle.h"
#include "game/content/SceneLoader.h"
#include "game/core/InstanceSlot.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/popup/PopupManager.h"
#include "game/rewards/AdFallback.h"
#include "game/server/ServerOperations.h"
#include "game/story/ChapterCompletePanel.h"
#include "game/story/DialogueSystem.h"

const char* StorySaveReasonName(StorySaveReason reason) {
    switch (reason) {
        case StorySaveReason::Pause:
            return "pause";
        case StorySaveReason::Quit:
            return "quit";
        case StorySaveReason::Menu:
            return "menu";
    }
    // Reached only by a value outside the three enumerators, for example one made by a cast.
    return "unknown";
}

// The returned reader keeps its own list of shared pointers, so the archives stay alive as long as
// the reader does. For the name "intro" it looks for "intro.json" in list order and skips null
// entries. Once an archive contains the entry, the result of that read is final and later archives
// are not tried; nullopt means that none has it.
ScriptLibrary::Reader ArchiveScriptReader(std::vector<std::shared_ptr<engine::ContentArchive>> archives) {
    return [archives = std::move(archives)](const std::string& name) -> std::optional<std::string> {
        const std::string entry = name + ".json";
        for (const auto& archive : archives)
            if (archive && archive->Contains(entry))
                return archive->ReadEntry(entry, TakeSpareScriptText());
        return std::nullopt;
    };
}

Story* Story::Instance() {
    return InstanceSlot<Story>::Get();
}

// Decides whether rows are recorded and whether leaving saves. CG runs and the initial Not_Set
// give false, so a story that found no chapter saves nothing.
bool Story::tracksProgress() const {
    return currentBookType == ChapterType::Story || currentBookType == ChapterType::Prologue;
}

void Story::Start() {
    // The first story to start keeps the slot; a later one does not displace it but still runs its
    // own task.
    if (!InstanceSlot<Story>::Get())
        InstanceSlot<Story>::Set(this);
    StartTask(doInit());
}

engine::Task Story::doInit() {
    if (engine::FadeGroup* menu = MenuButton.Get()) {
        menu->alpha = 0;
        menu->interactable = false;
    }
    system = gameObject()->GetComponent<DialogueSystem>();

    GameStatus* status = GameStatus::Instance();
    // This is the same object GameStatus holds, not a copy, so progress written here is seen there
    // as well.
    currentBookStatus = status ? status->CurrentChapter : nullptr;
    if (!currentBookStatus) {
        engine::Log::Info("Story: there is no current chapter, so nothing plays");
        co_return;
    }
    bundle_name = currentBookStatus->bundle_name();
    currentBookType = status->CurrentChapterType();
    const std::string bundlePath = "book/" + bundle_name;

    LoadingBar::ShowBar();
    LoadingBar::HideIcon();
    auto load = std::make_unique<Operation_LoadAssetBundle>(bundlePath);
    co_await *load;
    // There is no limit on attempts: each failure waits for the alert to be answered and then
    // builds a new operation for the same path.
    while (!load->apiSuccess) {
        engine::Log::Warning("Story: the chapter '" + bundlePath + "' did not load");
        co_await NetworkAlert::doShowAndWait();
        load = std::make_unique<Operation_LoadAssetBundle>(bundlePath);
        co_await *load;
    }

    LoadingBar::ShowIcon();
    LoadingBar::HideBar();
    // The list is copied out before the operation that delivered it is released.
    onUseBundles = *load->loadedBundle;
    load.reset();
    // Pictures, sounds and figures of the chapter's rows come from its archives.
    engine::AssetFolders::SetArchives(onUseBundles);
    // The library is a member, so it outlives this task and remains for the whole playback.
    scripts = std::make_unique<ScriptLibrary>(ArchiveScriptReader(onUseBundles));
    DialogueScript* script = scripts->Load(bundle_name);
    co_await engine::NextFrame();
    // The handle is read after the frame wait because the object may have gone in the meantime,
    // which would leave an earlier raw pointer dangling.
    DialogueSystem* player = system.Get();
    if (!script)
        engine::Log::Error("Story: the chapter '" + bundlePath + "' holds no script '" + bundle_name + "'");
    else if (player)
        player->LoadScript(script);
    // startPlayback() uses the player and currentBookStatus unchecked, so it may run only when
    // both exist.
    if (script && player)
        startPlayback();

    // The loading screen goes away even when no script was found. The delays add up: the menu
    // button starts to fade in 0.5 + 1.2 = 1.7 seconds after playback began.
    co_await engine::Seconds(LoadingHideDelaySeconds);
    LoadingBar::HideImage();
    LoadingBar::HideIcon();

    co_await engine::Seconds(MenuButtonDelaySeconds);
    // A chapter resumed on its last row is on the chapter-complete panel already, which has taken the
    // menu button away: Continue is the way on from there.
    if ((currentBookType == ChapterType::Story || currentBookType == ChapterType::CG) &&
        !ChapterCompletePanel::Showing())
        fadeInButton(MenuButton.Get());
    if (currentBookType == ChapterType::CG)
        fadeInButton(DialogueToggle.Get());
}

void Story::startPlayback() {
    DialogueSystem* player = system.Get();
    // Untracked runs ignore any saved row and get no progress listener.
    if (!tracksProgress()) {
        player->PlayRow();
        ChapterBegan.Invoke(*currentBookStatus, currentBookType, player->CurrentRowID(), false);
        return;
    }
    engine::Handle<Story> self(this);
    // Added before any row starts, so that the starting row is recorded too. The handle turns a
    // late call into a no-op if the story is already gone.
    progressListener = player->RowPlaying.Add([self](int rowid) {
        if (Story* story = self.Get())
            story->UpdateProgress(rowid);
    });
    DialogueScript* chapterScript = player->dialogText;
    // Read before playback starts, since UpdateProgress() overwrites chapter_index with each row.
    // A saved 12 fast-forwards to row 12; 0 or less means a fresh start.
    const int resumeRow = currentBookStatus->chapter_index;
    if (resumeRow > 0) {
        if (player->SkipToRow(resumeRow)) {
            ChapterBegan.Invoke(*currentBookStatus, currentBookType, resumeRow, true);
            return;
        }
        // A saved row the chapter no longer has would leave the chapter stuck on every return.
        engine::Log::Warning("Story: row " + std::to_string(resumeRow) +
                             " of the saved progress is not in '" + bundle_name +
                             "'; the chapter starts from its first row");
        // The search may have gone on into another script, and past the end of one.
        player->LoadScript(chapterScript);
        player->PlayRow();
        ChapterBegan.Invoke(*currentBookStatus, currentBookType, player->CurrentRowID(), false);
        return;
    }
    player->PlayRow();
    // Logged only when there was no saved row; a resume, even one that falls back to the first
    // row, does not count as a start.
    engine::Analytics::LogEvent("start_chapter", {{"book_id", currentBookStatus->book_id},
                                                  {"chapter_id", currentBookStatus->chapter_id},
                                                  {"complete_count", currentBookStatus->complete_count}});
    ChapterBegan.Invoke(*currentBookStatus, currentBookType, player->CurrentRowID(), false);
}

void Story::fadeInButton(engine::FadeGroup* group) {
    if (!group)
        return;
    // Ends a fade still running on the group so that two tweens do not pull its alpha in different
    // directions. Presses are accepted only once the new fade is complete.
    engine().Tweens().Kill(group);
    engine::Handle<engine::FadeGroup> handle(group);
    engine::TweenFade(*group, 1, MenuButtonFadeInSeconds).OnComplete([handle] {
        if (engine::FadeGroup* g = handle.Get())
            g->interactable = true;
    });
}

void Story::UpdateProgress(int rowid) {
    if (!currentBookStatus)
        return;
    // The row is kept only in the shared status until the account saves it; the preferences name
    // just the book and chapter.
    currentBookStatus->chapter_index = rowid;
    engine::PlayerPrefs::SetInt(PersistKey_ResumeBookID, currentBookStatus->book_id);
    engine::PlayerPrefs::SetInt(PersistKey_ResumeChapterID, currentBookStatus->chapter_id);
}

void Story::saveOnTheWayOut(StorySaveReason reason, bool needsScript) {
    PlayerAccount* account = PlayerAccount::Instance();
    if (!tracksProgress() || !account || !currentBookStatus)
        return;
    // Pause and quit can arrive while the chapter is still loading, when there is no played row to
    // save. GoMenu() passes false and saves regardless.
    if (needsScript && !(system && system->dialogText))
        return;
    account->SaveBookStatus(currentBookStatus, std::nullopt);
    ChapterSaved.Invoke(*currentBookStatus, reason);
}

void Story::OnApplicationPause(bool paused) {
    if (paused)
        saveOnTheWayOut(StorySaveReason::Pause, true);
}

void Story::OnApplicationQuit() {
    saveOnTheWayOut(StorySaveReason::Quit, true);
}

void Story::GoMenu() {
    saveOnTheWayOut(StorySaveReason::Menu, false);
    if (engine::FadeGroup* menu = MenuButton.Get()) {
        // Switched off before the fade so that a second press during it does not leave twice.
        menu->interactable = false;
        engine().Tweens().Kill(menu);
        engine::TweenFade(*menu, 0, MenuButtonFadeOutSeconds);
    }
    LoadingBar::ShowIcon();
    LoadingBar::ShowImage();
    // Rows may still start while the scene is leaving; a listener left in place would write back
    // the resume keys deleted below. Zero marks it as removed, so a repeated call skips this step.
    if (tracksProgress() && progressListener) {
        if (DialogueSystem* player = system.Get())
            player->RowPlaying.Remove(progressListener);
        progressListener = 0;
    }
    // Going to the menu drops the resume keys, whereas pausing or quitting leaves them in place.
    engine::PlayerPrefs::DeleteKey(PersistKey_ResumeBookID);
    engine::PlayerPrefs::DeleteKey(PersistKey_ResumeChapterID);
    LeftForMenu.Invoke();
    if (SceneLoader* loader = SceneLoader::Instance())
        loader->LoadScene("MainMenu");
}

void Story::CompleteChapter() {
    StartTask(doCompleteChapter());
}

engine::Task Story::doCompleteChapter() {
    PlayerAccount* account = PlayerAccount::Instance();
    GameStatus* status = GameStatus::Instance();
    // Holding a shared pointer keeps this chapter alive across the waits below, even if GameStatus
    // moves on to another.
    std::shared_ptr<ChapterStatus> current = status ? status->CurrentChapter : nullptr;
    if (!account || !current)
        co_return;
    std::shared_ptr<ChapterStatus> record = account->GetSaveData(current->book_id, current->chapter_id);
    if (!record || record->progressStatus() != Progress::Playing) {
        engine::Log::Info("Story: the chapter is not being played, so there is nothing to complete");
        // The chapter-complete effect took the menu button away; without it a CG replay has no way out.
        if (currentBookType == ChapterType::Story || currentBookType == ChapterType::CG)
            fadeInButton(MenuButton.Get());
        co_return;
    }
    const std::int32_t book = current->book_id;
    const std::int32_t chapter = current->chapter_id;

    LoadingBar::ShowIcon();
    auto report = std::make_unique<Operation_CompleteChapter>(account->UserID(), account->Token(), book,
                                                              chapter, false);
    co_await *report;
    // Repeats until the server accepts. Book and chapter stay fixed, while the user ID and token
    // are read again for each attempt.
    while (!report->apiSuccess) {
        co_await NetworkAlert::doShowAndWait();
        report = std::make_unique<Operation_CompleteChapter>(account->UserID(), account->Token(), book,
                                                             chapter, false);
        co_await *report;
    }
    // Changed only after the report succeeded, and before ChapterCompleted, so listeners see the
    // new count.
    current->is_completed_chapter = true;
    current->complete_count += 1;
    // The report is in. A rate-us popup placed in the scene lies under the overlay, so the icon goes.
    LoadingBar::HideIcon();
    ChapterCompleted.Invoke(*current);

    // The primary network's interstitial if it has loaded, else the secondary's; the flow goes on at
    // once either way.
    if (const std::string shown = ShowCompletionInterstitial(); !shown.empty())
        engine::Log::Info("Story: the completion interstitial of " + shown + " shows");

    // An unset key reads as 0 and goes straight to the menu; a value such as 1 asks the question.
    if (engine::PlayerPrefs::GetInt(PersistKey_ShowRate, 0) <= 0) {
        GoMenu();
        co_return;
    }
    // Shared with both button callbacks, so the flag remains valid even if the popup outlives this
    // task.
    auto answered = std::make_shared<bool>(false);
    ModalPopup::parameter question{RateTitle,
                                   RateContent,
                                   RateNowButton,
                                   RateLaterButton,
                                   [answered] {
                                       engine::Browser::OpenStorePage();
                                       // Rating removes the key and ends the question for later
                                       // chapters; "Later" keeps it, so the next completion asks
                                       // again.
                                       engine::PlayerPrefs::DeleteKey(PersistKey_ShowRate);
                                       *answered = true;
                                   },
                                   [answered] { *answered = true; }};
    PopupManager* popups = PopupManager::Instance();
    // With no popup nobody could set the flag, and the wait below would never end.
    if (!popups) {
        engine::Log::Warning("Story: the rate-us question cannot be shown without a popup manager");
        GoMenu();
        co_return;
    }
    if (RateusPopup)
        popups->ShowPopup(PopupSource(RateusPopup.Get()), question);
    else
        ModalPopup::ShowDefault(question);
    while (!*answered)
        co_await engine::NextFrame();
    GoMenu();
}

// Fades the canvas and menu button together. Input blocking stops at once on hiding but returns
// only when the fade-in is complete; interactable is left untouched.
void Story::ShowDialogueCanvas(bool show) {
    for (engine::FadeGroup* group : {DialogueCanvas.Get(), MenuButton.Get()}) {
        if (!group)
            continue;
        engine().Tweens().Kill(group);
        if (show) {
            engine::Handle<engine::FadeGroup> handle(group);
            engine::TweenFade(*group, 1, DialogueCanvasFadeSeconds).OnComplete([handle] {
                if (engine::FadeGroup* g = handle.Get())
                    g->blocksInput = true;
            });
        } else {
            group->blocksInput = false;
            engine::TweenFade(*group, 0, DialogueCanvasFadeSeconds);
        }
    }
}

// Clears the shared asset folders only if they still hold this story's archives, so a set
// installed by someone else survives. Emptying the list makes a second disable do nothing instead
// of unloading twice.
void Story::OnDisable() {
    if (onUseBundles.empty())
        return;
    // The archives go with the scene; later lookups must not find what they held.
    if (engine::AssetFolders::Archives() == onUseBundles)
        engine::AssetFolders::SetArchives({});
    AssetBundleManager::UnloadBundles(onUseBundles);
    onUseBundles.clear();
}
