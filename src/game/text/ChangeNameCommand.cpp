/*
 * Asks for a name in a loop that runs through callbacks. Executing the command opens the prompt,
 * and the prompt's button starts the update task on the popup manager. That task opens the prompt
 * again for an empty name; otherwise it saves the name, waits for the loading bar to clear and
 * finishes the row. Without a current chapter nothing is saved and the row simply finishes.
 */
#include "game/text/ChangeNameCommand.h"

#include "engine/Log.h"
#include "game/account/GameStatus.h"
#include "game/account/StoryKeys.h"
#include "game/content/LoadingBar.h"
#include "game/popup/PopupManager.h"
#include "game/popup/PromptPopup.h"
#include "game/story/CommandRegistry.h"
#include "game/story/DialogueSystem.h"

namespace {

void completeRow() {
    if (DialogueSystem* system = DialogueSystem::Instance()) {
        system->ConfirmDone();
        system->PlayRow();
    }
}

}  // namespace

void ChangeNameCommand::OpenPrompt() {
    if (!PopupManager::Instance()) {
        engine::Log::Error("ChangeNameCommand: there is no popup manager to ask for the name; the row waits");
        return;
    }
    PromptPopup::parameter prompt;
    prompt.defaultText = Placeholder;
    prompt.buttonText = ButtonText;
    prompt.buttonCallback = [](const std::string& playerName) {
        // The manager is looked up again at the press, because the one seen when the prompt opened
        // may be gone by then.
        if (PopupManager* manager = PopupManager::Instance())
            (void)manager->StartTask(doUpdateName(playerName));
    };
    PromptPopup::ShowDefault(prompt);
}

void ChangeNameCommand::DelayableExecute(engine::Component&) {
    OpenPrompt();
}

void ChangeNameCommand::Skip(engine::Component&) {
    if (DialogueSystem* system = DialogueSystem::Instance())
        system->ConfirmDone();
}

// The name is taken by value so that the coroutine frame owns a copy; the button callback only has
// a reference, which need not outlive its call.
engine::Task ChangeNameCommand::doUpdateName(std::string playerName) {
    if (playerName.empty()) {
        OpenPrompt();
        co_return;
    }
    GameStatus* status = GameStatus::Instance();
    if (!status || !status->CurrentChapter) {
        completeRow();
        co_return;
    }
    StoryKeys::SaveWithCurrentChapter(NameKey, playerName);
    // The wait is on the shared loading bar, checked once a frame, and not on a result of the save
    // itself.
    while (LoadingBar::IsLoading())
        co_await engine::NextFrame();
    completeRow();
}

REGISTER_COMMAND(ChangeNameCommand,
                 "Asks for the player's name, saves it as the story key PLAYERNAME with the current chapter "
                 "and plays the next row once it is saved.",
                 KindFlag::EndsRow,
                 Field("delay", &ChangeNameCommand::delay, "seconds after the row starts"));
