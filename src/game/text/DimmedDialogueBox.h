#pragma once
// The dimmed box: text over a darkened screen. Unlike the aside box, showing it does not cut a fade
// that is still running; the new fade simply joins it.

#include "game/text/NarrationDialogueBox.h"

class DimmedDialogueBox : public NarrationDialogueBox {
public:
    DimmedDialogueBox() : NarrationDialogueBox(RunningFade::Keep) {}
};
