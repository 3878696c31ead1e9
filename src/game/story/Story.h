#pragma once
// The story scene's driver: plays the chapter the game status names. It loads the chapter's archive
// (asking again after the network alert while it fails), hands its script to the dialogue system on the
// same object and starts at the first row, or fast-forwards to the row the player reached. It records
// each row start as progress, saves the chapter when the app goes to the background, quits or returns to
// the menu, and completes the chapter: the server report, the completion advertisement, the rate-us
// question, then the menu. It draws nothing; the scene wires its groups and buttons.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/content/ContentArchive.h"
#include "game/account/GameStatus.h"
#include "game/story/ScriptLoader.h"

namespace engine {
class FadeGroup;
}
class DialogueSystem;
class ModalPopup;

// Why a chapter was saved on its way out.
enum class StorySaveReason { Pause, Quit, Menu };
const char* StorySaveReasonName(StorySaveReason reason);

class Story : public engine::Component {
public:
    using ChapterType = GameStatus::ChapterType;

    static constexpr std::string_view PersistKey_ResumeBookID = "RESUME_BOOKID";
    static constexpr std::string_view PersistKey_ResumeChapterID = "RESUME_CHAPTERID";
    static constexpr std::string_view PersistKey_ShowRate = "SHOWRATE";

    static constexpr const char* RateTitle = "Rate Us Now";
    static constexpr const char* RateContent = "Tell Us What You Think!";
    static constexpr const char* RateNowButton = "Rate Now";
    static constexpr const char* RateLaterButton = "Later";

    static constexpr double LoadingHideDelaySeconds = 0.5;
    static constexpr double MenuButtonDelaySeconds = 1.2;
    static constexpr float MenuButtonFadeInSeconds = 0.6f;
    static constexpr float MenuButtonFadeOutSeconds = 0.5f;
    static constexpr float DialogueCanvasFadeSeconds = 0.2f;

    // The live story component, or nothing.
    static Story* Instance();

    // Scene configuration.
    engine::Handle<engine::FadeGroup> DialogueCanvas;
    engine::Handle<engine::FadeGroup> DialogueToggle;
    engine::Handle<engine::FadeGroup> MenuButton;
    // The scene's rate-us dialog; without one the popup manager's default question is used.
    engine::Handle<ModalPopup> RateusPopup;

    // Listener of the dialogue system's RowPlaying for Story and Prologue runs.
    void UpdateProgress(int rowid);
    // Saves a tracked run and leaves for the main menu.
    void GoMenu();
    // Starts the completion task: nothing happens unless the account's record of the chapter is Playing.
    void CompleteChapter();
    void ShowDialogueCanvas(bool show);

    ChapterType CurrentBookType() const { return currentBookType; }
    const std::shared_ptr<ChapterStatus>& CurrentBookStatus() const { return currentBookStatus; }
    const std::vector<std::shared_ptr<engine::ContentArchive>>& OnUseBundles() const { return onUseBundles; }

    // For transcripts and tests. ChapterBegan: the script is loaded and its first row started, or the
    // run fast-forwarded to `row` (resumed). ChapterCompleted: the server took the report and the record
    // is marked. ChapterSaved: a save on the way out was started.
    engine::Event<const ChapterStatus&, ChapterType, int /*row*/, bool /*resumed*/> ChapterBegan;
    engine::Event<const ChapterStatus&> ChapterCompleted;
    engine::Event<const ChapterStatus&, StorySaveReason> ChapterSaved;
    engine::Event<> LeftForMenu;

protected:
    void Start() override;
    void OnDisable() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    engine::Task doInit();
    engine::Task doCompleteChapter();
    bool tracksProgress() const;
    void saveOnTheWayOut(StorySaveReason reason, bool needsScript);
    void startPlayback();
    void fadeInButton(engine::FadeGroup* group);

    engine::Handle<DialogueSystem> system;
    std::vector<std::shared_ptr<engine::ContentArchive>> onUseBundles;
    std::shared_ptr<ChapterStatus> currentBookStatus;
    ChapterType currentBookType = ChapterType::Not_Set;
    std::string bundle_name;
    std::unique_ptr<ScriptLibrary> scripts;
    engine::ListenerId progressListener = 0;
};

// Reads a script by name from archives, the first that holds NAME.json winning: the chapter's own
// archive, then those it depends on.
ScriptLibrary::Reader ArchiveScriptReader(std::vector<std::shared_ptr<engine::ContentArchive>> archives);
