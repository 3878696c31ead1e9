/*
 * Mirrors row playback in one animator boolean, looking the animator up again on each call while
 * the handle is empty, so that an event arriving before Start can still reach it.
 */
#include "game/story/TapIndicator.h"

#include "engine/GameObject.h"

void TapIndicator::Start() {
    if (!animator)
        animator = gameObject()->GetComponent<engine::Animator>();
}

void TapIndicator::RowPlay() {
    if (!animator)
        animator = gameObject()->GetComponent<engine::Animator>();
    if (animator)
        animator->SetBool("Ready", false);
}

void TapIndicator::RowDone() {
    if (!animator)
        animator = gameObject()->GetComponent<engine::Animator>();
    if (animator)
        animator->SetBool("Ready", true);
}
