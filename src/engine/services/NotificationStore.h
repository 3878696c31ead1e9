#pragma once
// The file behind the local notification scheduler and the push service stand-ins: delivery channels,
// scheduled local notifications and received push messages, each with whether it has been shown. It
// keeps them in one SQLite file in the user's data folder so that they survive a restart, and it is
// shared with `velorath notifications`, which lists them and delivers push messages from outside the
// game. It decides nothing about when or how a notification shows.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace engine {

struct NotificationStatements;

enum class NotificationStyle { Popup, Normal };
enum class NotificationPrivacy { Public, Private, Secret };

// A delivery channel: how the system presents the notifications sent on it.
struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    bool showsBadge = true;
    bool showsLights = false;
    bool vibrates = true;
    bool highPriority = false;
    NotificationStyle style = NotificationStyle::Popup;
    NotificationPrivacy privacy = NotificationPrivacy::Public;

    bool operator==(const NotificationChannel&) const = default;
};

enum class NotificationSource { Local, Push };
// Pending until it falls due; then Shown, or Muted when the player had notifications switched off.
enum class NotificationState { Pending, Shown, Muted };

std::string_view NotificationSourceName(NotificationSource source);
std::string_view NotificationStateName(NotificationState state);

struct StoredNotification {
    std::int64_t id = 0;
    NotificationSource source = NotificationSource::Local;
    std::string channelId;  // local notifications
    std::string appId;      // push messages: the app they are addressed to
    std::string title;
    std::string body;
    std::int64_t deliverAt = 0;  // Unix seconds; a push message's time of arrival
    std::int64_t createdAt = 0;
    NotificationState state = NotificationState::Pending;
    std::int64_t stateChangedAt = 0;
};

class NotificationStore {
public:
    // Never fails: a file that cannot be used is moved aside and started afresh; when no file can be
    // used at all, an error line says so and the store lives in memory for this session.
    static std::unique_ptr<NotificationStore> Open(const std::string& path);
    // Kept in memory only; for runs that keep no player data, and tests.
    static std::unique_ptr<NotificationStore> OpenInMemory();
    // "notifications.sqlite" in the game's folder of the user's data folder.
    static std::string DefaultPath();

    // The store the game's scheduler and push client use: the one given to SetCurrent, else an
    // in-memory store of its own, so that a run that keeps no player data leaves no file behind.
    static NotificationStore& Current();
    // Not owned; nullptr goes back to the in-memory store.
    static void SetCurrent(NotificationStore* store);

    ~NotificationStore();
    NotificationStore(const NotificationStore&) = delete;
    NotificationStore& operator=(const NotificationStore&) = delete;

    // Registers or replaces a channel. False, with an error line, when it could not be saved.
    bool SaveChannel(const NotificationChannel& channel);
    bool HasChannel(std::string_view id) const;
    std::vector<NotificationChannel> Channels() const;

    // The new notification's id, or 0 with an error line.
    std::int64_t AddLocal(std::string_view channelId, std::string_view title, std::string_view body,
                          std::int64_t deliverAt, std::int64_t now);
    std::int64_t AddPush(std::string_view appId, std::string_view title, std::string_view body,
                         std::int64_t now);

    // Everything kept, by delivery time, then id.
    std::vector<StoredNotification> List() const;
    // The pending local notifications due by `now`, and the pending push messages for `pushAppId` (none
    // when it is empty), in delivery order; each taken one is marked `taken` so that no one takes it
    // twice, also from another process.
    std::vector<StoredNotification> TakeDue(std::int64_t now, std::string_view pushAppId,
                                            NotificationState taken);

    const std::string& Path() const { return path; }

private:
    NotificationStore(std::string path, sqlite3* db, std::unique_ptr<NotificationStatements> statements);

    std::string path;
    sqlite3* db;
    std::unique_ptr<NotificationStatements> statements;
};

}  // namespace engine
