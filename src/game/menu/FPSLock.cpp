/*
 * Reads TargetFPS once, in Awake; later changes are not applied.
 */
#include "game/menu/FPSLock.h"

#include "engine/Display.h"

void FPSLock::Awake() {
    engine::Display::SetVSyncCount(0);
    engine::Display::SetTargetFrameRate(TargetFPS);
}
