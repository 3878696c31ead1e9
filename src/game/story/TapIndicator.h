#pragma once
// The mark that invites the player to tap: its animation controller's "Ready" parameter follows the
// playback, false while a row plays and true once the row is done. The scene binds RowPlay and RowDone
// to the dialogue system's RowPlaying and RowDone events.

#include "engine/Handle.h"
#include "engine/stage/Animator.h"
#include "game/core/Singleton.h"

class TapIndicator : public engine::Component {
public:
    engine::Handle<engine::Animator> animator;

    void RowPlay();
    void RowDone();

protected:
    void Start() override;
};
