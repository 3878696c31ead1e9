/*
 * Registers the aside box as a kind during static initialisation; its behaviour is inherited.
 */
#include "game/text/AsideDialogueBox.h"

REGISTER_DIALOGUE_BOX(AsideDialogueBox)
