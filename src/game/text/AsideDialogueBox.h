#pragma once
// The aside box: narration without a speaker. Showing it cuts a fade that is still running.

#include "game/text/NarrationDialogueBox.h"

class AsideDialogueBox : public NarrationDialogueBox {
public:
    AsideDialogueBox() : NarrationDialogueBox(RunningFade::Stop) {}
};
