/*
 * Keeps the object across scene loads, so the chosen chapter survives the change.
 */
#include "game/account/GameStatus.h"

void GameStatus::Awake() {
    engine().DontDestroyOnLoad(gameObject());
}
