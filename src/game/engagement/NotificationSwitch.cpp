#include "game/engagement/NotificationSwitch.h"

#include "engine/KeyValueStore.h"

namespace NotificationSwitch {

// A missing entry reads as 1, hence on.
bool IsOn() {
    return engine::PlayerPrefs::GetInt(Key, 1) > 0;
}

}  // namespace NotificationSwitch
