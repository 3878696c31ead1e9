/*
 * Supplies the call-back messages and their delivery time to PooledNotification, which draws one
 * and schedules it.
 */
#include "game/engagement/ComebackNotification.h"

ComebackNotification::ComebackNotification()
    : PooledNotification({
          "You\u2019re so close! Read the next chapter for sweet rewards!",
          "Go get your Heart-stopping Kissing Scene\U0001F495!",
          "Wanna start your new life and become the princess? Click the game!",
          "Who\u2019s your love interest\U0001F495? Let\u2019s start with Dravo!",
          "Free diamonds awaiting you! Ready to return for your romance story?",
      }) {}

std::chrono::local_seconds ComebackNotification::DeliveryTime(std::chrono::local_seconds now) const {
    // Days are added to the local clock reading, so the time of day stays: Monday 08:15:30 gives
    // Wednesday 08:15:30.
    return now + std::chrono::days{2};
}
