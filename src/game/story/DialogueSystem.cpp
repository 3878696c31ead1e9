#include "game/story/DialogueSystem.h"

#include "engine/Engine.h"
#include "engine/Log.h"

namespace {

// The countdown runs on fixed steps whose sum may land a hair above zero at the expiry frame.
constexpr double kTimerEpsilon = 1e-9;

}  // namespace

void DialogueSystem::Awake() {
    if (dialogText) {
        ready = true;
        end = false;
    }
}

void DialogueSystem::SetCurrentRowIndex(int value) {
    currentIndex = value;
    CommandBlock* row = dialogText ? dialogText->Item(value) : nullptr;
    currentrowID = row ? row->ID : -1;
}

void DialogueSystem::LoadScript(DialogueScript* script) {
    if (!script)
        return;
    dialogText = script;
    SetCurrentRowIndex(0);
    ready = true;
    end = false;
    ScriptLoaded.Invoke();
}

void DialogueSystem::UnloadScript() {
    if (!dialogText)
        return;
    dialogText = nullptr;
    ready = false;
    end = false;
}

void DialogueSystem::PlayRow() {
    if (!ready || !dialogText)
        return;
    CommandBlock* row = dialogText->Item(currentIndex);
    if (!row)
        return;
    const unsigned serial = ++playSerial;
    const unsigned confirmsBefore = confirmSerial;
    RowPlaying.Invoke(currentrowID);
    row->Execute(*this);
    if (playSerial != serial)
        return;  // a command chained into the next row, which settled `ready` itself
    // A row that confirmed itself inside Execute without chaining (a line end with no delay and no auto)
    // stays ready, so the next tap continues instead of leaving the story stuck.
    if (confirmSerial != confirmsBefore)
        return;
    ready = false;
}

void DialogueSystem::ConfirmDone() {
    ++confirmSerial;
    ready = true;
    RowDone.Invoke(currentrowID);
    SetCurrentRowIndex(currentIndex + 1);
    if (currentIndex < (dialogText ? dialogText->Count() : 0))
        return;
    ready = false;
    end = true;
    ScriptEnd.Invoke();
    SetCurrentRowIndex(0);
}

void DialogueSystem::JumpToRowID(int rowID) {
    if (rowID < 0 || !dialogText)
        return;
    int index = dialogText->GetIndexByID(rowID);
    if (index >= 0)
        OverrideIndex(index);
}

void DialogueSystem::PlayDialog(DialogueScript* dialogue, int index) {
    dialogText = dialogue;
    SetCurrentRowIndex(index);
    PlayRow();
}

bool DialogueSystem::SkipToRow(int rowID) {
    SetCurrentRowIndex(0);
    const CommandBlock* lastSkipped = nullptr;
    int skipped = 0;
    while (true) {
        CommandBlock* row = dialogText ? dialogText->Item(currentIndex) : nullptr;
        if (!row) {
            engine::Log::Error("Unreachable!");
            return false;
        }
        if (row->ID == rowID)
            break;
        if (skipped > dialogText->Count()) {
            engine::Log::Error("Overflow!");
            return false;
        }
        if (row == lastSkipped) {
            engine::Log::Error("Unreachable!");
            return false;
        }
        lastSkipped = row;
        row->Skip(*this);
        ++skipped;
    }
    PlayRow();
    return true;
}

void DialogueSystem::ScreenClick() {
    if (Auto)
        AutoTimer = autoTimerDuration;
    PlayRow();
}

void DialogueSystem::ToggleAuto() {
    if (!Auto) {
        Auto = true;
        AutoTimer = autoTimerDuration;
        PlayRow();
    } else {
        Auto = false;
        AutoTimer = 0;
    }
}

void DialogueSystem::Update() {
    if (AutoTimer <= 0)
        return;
    AutoTimer -= engine().deltaTime();
    if (AutoTimer <= kTimerEpsilon) {
        AutoTimer = autoTimerDuration;
        PlayRow();
    }
}
