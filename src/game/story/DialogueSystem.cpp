#include "game/story/DialogueSystem.h"

#include <algorithm>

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
    if (!runStack.empty()) {
        // A command of a running row chains into this one: it runs once that command returns, before
        // the rest of the calling row, exactly as a nested call would, but without growing the stack.
        if (chainLoops(*row)) {
            chainStopped = true;
            return;
        }
        beginRow(*row);
        return;
    }
    chain.clear();
    longChainRows.clear();
    chainStopped = false;
    beginRow(*row);
    // A command that throws ends this play; the next one must not take itself for a chained row.
    struct StackReset {
        std::vector<RowRun>& stack;
        ~StackReset() { stack.clear(); }
    } reset{runStack};
    while (!runStack.empty()) {
        RowRun& run = runStack.back();
        if (run.nextCommand < run.row->commands.size()) {
            // Index access: the command may push a chained row, which moves the stack's storage.
            Command& command = *run.row->commands[run.nextCommand++];
            command.Execute(*this);
            continue;
        }
        const RowRun finished = run;
        runStack.pop_back();
        finishRow(finished);
    }
    // A stopped loop leaves the row it came back to waiting for a tap, like any row that has ended.
    if (chainStopped)
        ready = true;
}

void DialogueSystem::beginRow(CommandBlock& row) {
    chain.push_back({dialogText, &row});
    if (!longChainRows.empty())
        longChainRows.insert(&row);
    runStack.push_back({&row, 0, ++playSerial, confirmSerial});
    RowPlaying.Invoke(currentrowID);
}

void DialogueSystem::finishRow(const RowRun& run) {
    if (playSerial != run.serial)
        return;  // a command chained into the next row, which settled `ready` itself
    // A row that confirmed itself inside Execute without chaining (a line end with no delay and no auto)
    // stays ready, so the next tap continues instead of leaving the story stuck.
    if (confirmSerial != run.confirmsBefore)
        return;
    ready = false;
}

bool DialogueSystem::chainLoops(const CommandBlock& row) {
    // Most chains are a row or two long: search them; index the rare long one.
    constexpr std::size_t kShortChain = 32;
    if (chain.size() >= kShortChain) {
        if (longChainRows.empty())
            for (const ChainStep& step : chain)
                longChainRows.insert(step.row);
        if (!longChainRows.contains(&row))
            return false;
    }
    std::size_t first = 0;
    while (first < chain.size() && chain[first].row != &row)
        ++first;
    if (first == chain.size())
        return false;
    bool oneScript = true;
    for (std::size_t i = first; i < chain.size(); ++i)
        oneScript = oneScript && chain[i].script == dialogText;
    std::string scripts;
    std::string rows;
    auto addStep = [&](const DialogueScript* script, const CommandBlock* step) {
        if (!rows.empty())
            rows += " -> ";
        if (!oneScript)
            rows += (script ? script->id : std::string()) + ":";
        rows += std::to_string(step->ID);
        const std::string quoted = "\"" + (script ? script->id : std::string()) + "\"";
        if (scripts.find(quoted) == std::string::npos)
            scripts += (scripts.empty() ? "" : ", ") + quoted;
    };
    for (std::size_t i = first; i < chain.size(); ++i)
        addStep(chain[i].script, chain[i].row);
    addStep(dialogText, &row);
    engine::Log::Error(std::string("Rows chain in a loop without a pause in ") +
                       (oneScript ? "script " : "scripts ") + scripts + ": " + rows +
                       "; stopped until the next tap");
    return true;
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
    // A skip that goes on into another script may walk its rows too: each script counts once, so that
    // scripts handing over to each other still run out.
    std::vector<const DialogueScript*> entered;
    long long rowsToWalk = 0;
    while (true) {
        CommandBlock* row = dialogText ? dialogText->Item(currentIndex) : nullptr;
        if (!row) {
            engine::Log::Error("Unreachable!");
            return false;
        }
        if (row->ID == rowID)
            break;
        if (std::find(entered.begin(), entered.end(), dialogText) == entered.end()) {
            entered.push_back(dialogText);
            rowsToWalk += dialogText->Count();
        }
        if (skipped > rowsToWalk) {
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
