#pragma once
// Plays a script row by row: runs a row's commands, waits until a command confirms the row, then waits
// for a tap, counts down in auto mode, or goes on at once when a command chains. It also fast-forwards
// from the first row to a given row ID. It does not draw anything; widgets and commands listen to it.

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
};
