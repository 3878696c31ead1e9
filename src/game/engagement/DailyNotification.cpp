/*
 * Supplies the evening messages and their delivery time to PooledNotification, which draws one and
 * schedules it from its Start.
 */
#include "game/engagement/DailyNotification.h"

DailyNotification::DailyNotification()
    : PooledNotification({
          "Kiss Him or Close My Eyes! Choose my romance\u2764\uFE0F",
          "Your Velorath\U0001F497First Kiss, Best Romance",
          "Go get your daily free diamonds!\U0001F48E",
          "Sweet daily rewards awaiting you! Click the game!",
          "What will happen?\U0001F495Fall in love with Velorath!",
          "It\u2019s Dravo!\U0001F493 Kiss Him or Push Him Away?",
          "Take His Hand or Refuse! Make your own choice\u2763\uFE0F",
          "Read more to get the Heart-Stopping CGs!\U0001F495",
          "Velorath have more SECRETS than you think!",
          "Read the next chapter to get the hot Kissing Scene\U0001F495!",
          "Have fun reading more about your love interest!",
          "You\u2019re so close! Read more to unlock the Bonus Scene!",
          "Dravo: Tonight you\u2019re gonna be mine!",
      }) {}

std::chrono::local_seconds DailyNotification::DeliveryTime(std::chrono::local_seconds now) const {
    // Five hours on from 19:00 is midnight, so the date five hours from now is the date of the next
    // 19:00.
    using namespace std::chrono;
    // At 18:59 the sum is 23:59 today, which floors to today and gives today 19:00. At exactly
    // 19:00 the sum is midnight, already tomorrow, so the result is tomorrow 19:00. The result is
    // therefore later than now in every case.
    return floor<days>(now + hours{5}) + hours{19};
}
