/*
 * Registers the dimmed box, whose behaviour comes from its base class.
 */
#include "game/text/DimmedDialogueBox.h"

REGISTER_DIALOGUE_BOX(DimmedDialogueBox)
