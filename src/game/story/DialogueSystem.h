#pragma once
// Plays a script row by row: runs a row's commands, waits until a command confirms the row, then waits
// for a tap, counts down in auto mode, or goes on at once when a command chains. It also fast-forwards
// from the first row to a given row ID. It does not draw anything; widgets and commands listen to it.

#include <cstddef>
#include <unordered_set>
#include <vector>

#include "engine/Event.h"
#include "game/core/Singleton.h"
#include "game/story/DialogueScript.h"

class DialogueSystem : public Singleton<DialogueSystem> {
public:
    using PlayRowEvent = engine::Event<int>;

    // The script being played; not owned (the content it came from keeps it alive).
    DialogueScript* dialogText = nullptr;
    bool Auto = false;
    double AutoTimer = -1;
    PlayRowEvent RowPlaying;
    PlayRowEvent RowDone;
    engine::Event<> ScriptLoaded;
    engine::Event<> ScriptEnd;

    int CurrentRowID() const { return currentrowID; }
    int CurrentRowIndex() const { return currentIndex; }
    void SetCurrentRowIndex(int value);
    bool Ready() const { return ready; }
    bool End() const { return end; }
    double AutoTimerDuration() const { return autoTimerDuration; }

    void LoadScript(DialogueScript* script);
    void UnloadScript();
    void PlayRow();
    void ConfirmDone();
    void OverrideIndex(int index) { SetCurrentRowIndex(index); }
    void PlayDialog(DialogueScript* dialogue, int index);
    bool SkipToRow(int rowID);
    void ScreenClick();
    void ToggleAuto();
    // The jump rule: a target row ID applies when it is 0 or above and some row has it.
    void JumpToRowID(int rowID);

protected:
    void Awake() override;
    void Update() override;

private:
    int currentrowID = 0;
    int currentIndex = 0;
    bool ready = false;
    bool end = false;
    double autoTimerDuration = 3.5;
    // Counts row starts and confirmations, so PlayRow can tell what happened inside a row's Execute.
    unsigned playSerial = 0;
    unsigned confirmSerial = 0;

    // A row whose commands are running. Rows that chain into each other within one play stack up here
    // instead of on the call stack, so a long or looping chain cannot overflow it.
    struct RowRun {
        CommandBlock* row;
        std::size_t nextCommand;
        unsigned serial;
        unsigned confirmsBefore;
    };
    struct ChainStep {
        const DialogueScript* script;
        const CommandBlock* row;
    };
    void beginRow(CommandBlock& row);
    void finishRow(const RowRun& run);
    bool chainLoops(const CommandBlock& row);
    std::vector<RowRun> runStack;
    // Every row played since the outermost PlayRow began, to stop chains that come back to one.
    std::vector<ChainStep> chain;
    // The rows of a long chain, so that each chained row is looked up at once rather than searched for.
    std::unordered_set<const CommandBlock*> longChainRows;
    bool chainStopped = false;
};
