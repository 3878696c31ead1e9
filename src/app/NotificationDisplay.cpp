/*
 * Links the delivery of due notifications to the place where they are seen, and sets the store and
 * clock that go with it. A NotificationSession chooses the store, StartNotificationDelivery makes
 * the component, and either TranscribeNotifications or a DesktopNotifier listens to its Shown
 * event. Those listeners keep a reference to the transcript or the notifier and are not removed
 * here, so both must live as long as notifications can be shown. The store and the wall clock are
 * process-wide, and the destructors reset them.
 */
#include "app/NotificationDisplay.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/Transcript.h"
#include "engine/Log.h"
#include "engine/services/NotificationDelivery.h"
#include "engine/services/NotificationStore.h"
#include "engine/services/WallClock.h"
#include "game/engagement/NotificationSwitch.h"
#include "game/popup/NotificationBar.h"

extern char** environ;

NotificationSession::NotificationSession(bool keepsPlayerData) {
    // Without player data `file` stays null and the current store is left as it was.
    if (keepsPlayerData) {
        file = engine::NotificationStore::Open(engine::NotificationStore::DefaultPath());
        engine::NotificationStore::SetCurrent(file.get());
    }
}

NotificationSession::~NotificationSession() {
    // The current store is a borrowed pointer to `file`, so it is cleared before that member is
    // destroyed.
    engine::NotificationStore::SetCurrent(nullptr);
}

engine::NotificationDelivery& StartNotificationDelivery(engine::Engine& engine) {
    engine::GameObject* object = engine.CreateObject("NotificationDelivery");
    engine.DontDestroyOnLoad(object);
    auto* delivery = object->AddComponent<engine::NotificationDelivery>();
    // A function rather than a stored value, so that each call reads the switch as it stands then.
    delivery->gate = [] { return NotificationSwitch::IsOn(); };
    return *delivery;
}

void TranscribeNotifications(engine::NotificationDelivery& delivery, Transcript& transcript) {
    delivery.Shown.Add([&transcript](const engine::StoredNotification& n) {
        const bool push = n.source == engine::NotificationSource::Push;
        transcript.Event("Notification")
            .Add("source", engine::NotificationSourceName(n.source))
            .Add(push ? "app_id" : "channel", push ? n.appId : n.channelId)
            .Add("title", n.title)
            .Add("body", n.body);
    });
}

std::optional<engine::WallClock::TimePoint> ParseLocalDateTime(const std::string& text) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char separator = 0;
    int consumed = 0;
    // %n adds nothing to the count of seven but records where reading stopped, so
    // "2024-01-02T03:04:05x" is refused: 19 characters read out of 20. The widths are upper
    // limits, so "2024-1-2 3:4:5" passes.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &y, &mo, &d, &separator, &h, &mi, &s,
                    &consumed) != 7 ||
        consumed != static_cast<int>(text.size()) || (separator != 'T' && separator != ' '))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    // The calendar check catches dates that scan well but do not exist, such as 2024-02-30. A
    // seconds value of 60 is refused too.
    if (!date.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    return engine::WallClock::FromLocal(local_days{date} + hours{h} + minutes{mi} + seconds{s});
}

RunWallClock::RunWallClock(engine::Engine& engine, std::optional<engine::WallClock::TimePoint> start) {
    // Taken once and captured by value, so the system clock's later movement has no effect on the
    // run.
    const engine::WallClock::TimePoint from = start.value_or(engine::WallClock::Now());
    engine::WallClock::Set([&engine, from] {
        // The cast drops fractions: at 59.9 seconds of game time the clock stands 59 seconds after
        // the start. The engine is captured by reference and must outlive this clock.
        return from + std::chrono::seconds{static_cast<long long>(engine.unscaledTime())};
    });
}

RunWallClock::~RunWallClock() {
    engine::WallClock::Set(nullptr);
}

DesktopNotifier::DesktopNotifier(engine::NotificationDelivery& delivery) {
    delivery.Shown.Add([this](const engine::StoredNotification& n) { Show(n); });
}

DesktopNotifier::~DesktopNotifier() {
    // Does not wait: a notify-send still running when the notifier goes is left to finish by
    // itself.
    reapChildren();
}

std::string DesktopNotifier::FindNotifySend() {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    // Each pass cuts one entry off the front, so the first match in PATH order wins. "/a:b::/c"
    // tries only /a and /c.
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        // An empty or relative entry would follow the current folder; only absolute ones count.
        if (folder.empty() || folder.front() != '/')
            continue;
        const std::string candidate = std::string(folder) + "/notify-send";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

pid_t DesktopNotifier::StartNotifySend(const std::string& program, const std::string& title,
                                       const std::string& body) {
    // The argument array needs writable strings, hence these local copies, which last until
    // posix_spawn has returned.
    std::string appName = "--app-name=Velorath";
    std::string endOfOptions = "--";
    std::string name = "notify-send";
    std::string titleArg = title;
    std::string bodyArg = body;
    char* argv[] = {name.data(),     appName.data(), endOfOptions.data(),
                    titleArg.data(), bodyArg.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

void DesktopNotifier::Show(const engine::StoredNotification& notification) {
    // Finished children are collected on each new notification, so they do not pile up as zombies
    // during a long run.
    reapChildren();
    const std::string program = FindNotifySend();
    if (!program.empty()) {
        const pid_t pid = StartNotifySend(program, notification.title, notification.body);
        if (pid > 0) {
            children.push_back(pid);
            return;
        }
        engine::Log::Warning("Could not start '" + program + "'; showing the notification in the game");
    }
    // Reached when notify-send is absent or did not start. The bar gets the body alone, without
    // the title.
    NotificationBar::ShowNotification(notification.body);
}

void DesktopNotifier::reapChildren() {
    // waitpid gives 0 while the child runs, its id once it has ended, and -1 on an error. The last
    // two both drop the entry, so an id is not waited for again after it has been collected.
    std::erase_if(children, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}
