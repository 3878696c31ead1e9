#pragma once
// How the notifications that fall due while the game runs reach the player on this machine. The desktop
// player shows each as a desktop notification through `notify-send` when it is installed, else in the
// game's notice bar; the headless runner writes each into its transcript. A run that keeps player data
// (a profile) keeps its notifications in the user's notification file, so that `velorath notifications`
// lists them; any other run keeps them in memory.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/services/WallClock.h"

class Transcript;

namespace engine {
class NotificationDelivery;
class NotificationStore;
struct StoredNotification;
}  // namespace engine

class NotificationSession {
public:
    explicit NotificationSession(bool keepsPlayerData);
    ~NotificationSession();
    NotificationSession(const NotificationSession&) = delete;
    NotificationSession& operator=(const NotificationSession&) = delete;

private:
    std::unique_ptr<engine::NotificationStore> file;
};

// Adds the delivery to the persistent set, muted while the player's notification switch is off.
engine::NotificationDelivery& StartNotificationDelivery(engine::Engine& engine);

// Writes each notification shown into the runner's transcript as a "Notification" event.
void TranscribeNotifications(engine::NotificationDelivery& delivery, Transcript& transcript);

// "YYYY-MM-DDTHH:MM:SS" (or with a space for the T) as a local time, or nothing.
std::optional<engine::WallClock::TimePoint> ParseLocalDateTime(const std::string& text);

// For a headless run the wall clock is the moment the run started (or `start`) plus its game time in
// real seconds, so that what falls due a minute into the run does so a minute of game time in, however
// fast the frames go. Restores the system's clock when it goes.
class RunWallClock {
public:
    RunWallClock(engine::Engine& engine, std::optional<engine::WallClock::TimePoint> start);
    ~RunWallClock();
    RunWallClock(const RunWallClock&) = delete;
    RunWallClock& operator=(const RunWallClock&) = delete;
};

class DesktopNotifier {
public:
    explicit DesktopNotifier(engine::NotificationDelivery& delivery);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // The notify-send program on PATH, or "" when there is none.
    static std::string FindNotifySend();
    // Runs notify-send with the title and body as arguments of their own, without a shell, so that no
    // text of a message is read as an option or a command. The child's id, or -1 when it did not start.
    static pid_t StartNotifySend(const std::string& program, const std::string& title,
                                 const std::string& body);

    void Show(const engine::StoredNotification& notification);

private:
    void reapChildren();

    std::vector<pid_t> children;
};
