/*
 * Works on the notification store directly, without contacting a running game: the store is the
 * only channel between the two. The arguments are parsed and checked as a whole first, then the
 * command either lists the store or adds one push message to it. Problems with arguments end in
 * status 2 with the store unopened, and a message that could not be stored ends in status 1.
 */
#include "app/NotificationsCommand.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/StoryLaunch.h"
#include "engine/Settings.h"
#include "engine/services/NotificationStore.h"
#include "engine/services/PushService.h"
#include "engine/services/WallClock.h"

namespace {

const char* kUsage =
    "usage: velorath notifications [--json] [--store FILE]\n"
    "       velorath notifications --push TEXT [--title TITLE] [--app-id ID] [--store FILE]\n"
    "\n"
    "Lists the local notifications the game has scheduled and the push messages sent to it, by delivery\n"
    "time, each with its state: pending until it falls due, then shown, or muted when the player had\n"
    "notifications switched off. --json prints one JSON object per notification instead.\n"
    "--push sends the game a push message with that text (titled TITLE, \"Velorath\" by default) for the\n"
    "app identifier ID, PUSH_APP_ID of the settings by default; a running game whose push client has that\n"
    "identifier shows it within a second, and a game that is not running shows it once it connects.\n"
    "The notifications are kept in FILE, by default notifications.sqlite in the velorath folder of the\n"
    "user's data folder ($XDG_DATA_HOME, else ~/.local/share), where a run with --profile keeps them.\n";

struct Options {
    bool json = false;
    // Being set, not being non-empty, is what selects sending over listing, so an empty text still
    // counts as a push.
    std::optional<std::string> push;
    std::string title = "Velorath";
    std::optional<std::string> appId;
    std::string store;
};

// Returns the text of the first problem, or nothing when the options are usable. Combinations are
// checked after the loop, so the order of the options does not matter.
std::optional<std::string> parseArgs(const std::vector<std::string>& args, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--json") {
            o.json = true;
        } else if (a == "--push" || a == "--title" || a == "--app-id" || a == "--store") {
            // Only --push may have an empty value. The next argument is taken as it is, even if it
            // looks like an option: "--push --json" sends the text "--json".
            if (i + 1 >= args.size() || (a != "--push" && args[i + 1].empty()))
                return a + " needs a value";
            const std::optional<std::string> v = args[++i];
            if (a == "--push")
                o.push = *v;
            else if (a == "--title")
                o.title = *v;
            else if (a == "--app-id")
                o.appId = *v;
            else
                o.store = *v;
        } else {
            return "unknown option " + a;
        }
    }
    // A title counts as given when it differs from the default.
    if (!o.push && (o.appId || o.title != "Velorath"))
        return "--title and --app-id go with --push";
    if (o.push && o.json)
        return "--json lists; it does not go with --push";
    return std::nullopt;
}

std::string localTimeText(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    // localtime_r fills a struct of our own instead of the C library's shared one.
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

void list(const engine::NotificationStore& store, bool json, std::ostream& out) {
    const auto all = store.List();
    // With --json an empty store prints nothing, so that each output line is an object and a
    // reader needs no special case.
    if (!json && all.empty()) {
        out << "No notifications are scheduled.\n";
        return;
    }
    for (const engine::StoredNotification& n : all) {
        const bool push = n.source == engine::NotificationSource::Push;
        if (json) {
            // The delivery time appears twice: as local text for people, which depends on the time
            // zone, and as Unix seconds for programs.
            nlohmann::json line = {{"id", n.id},
                                   {"source", engine::NotificationSourceName(n.source)},
                                   {"state", engine::NotificationStateName(n.state)},
                                   {"deliver_at", localTimeText(n.deliverAt)},
                                   {"deliver_at_unix", n.deliverAt},
                                   {"title", n.title},
                                   {"body", n.body}};
            // The key itself tells the kinds apart: a push line has "app_id" and no "channel", a
            // local one the reverse. The indent of -1 below keeps each object on a single line.
            line[push ? "app_id" : "channel"] = push ? n.appId : n.channelId;
            // Text from outside may hold bytes that are not UTF-8; they are replaced, not refused.
            out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        } else {
            out << localTimeText(n.deliverAt) << "  " << engine::NotificationStateName(n.state) << "  "
                << (push ? "push to " + n.appId : "local on channel " + n.channelId) << "  " << n.title
                << ": " << n.body << "\n";
        }
    }
}

}  // namespace

int NotificationsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looked for before parsing, so help is printed even beside options that would be refused.
    if (WantsHelp(args)) {
        out << kUsage;
        return 0;
    }
    Options options;
    if (auto problem = parseArgs(args, options)) {
        err << "velorath notifications: " << *problem << "\n" << kUsage;
        return 2;
    }
    // parseArgs refuses an empty --store, so an empty path here means the option was not given.
    const std::string path = options.store.empty() ? engine::NotificationStore::DefaultPath() : options.store;
    if (!options.push) {
        // Listing leaves no file behind where the game has kept none.
        std::error_code ec;
        // The error_code form does not throw; a path that cannot be examined counts as absent and
        // gives the same empty listing.
        if (!std::filesystem::exists(path, ec)) {
            if (!options.json)
                out << "No notifications are scheduled.\n";
            return 0;
        }
        // The opened store is a temporary that lives until the end of this statement, which is
        // long enough for the whole listing.
        list(*engine::NotificationStore::Open(path), options.json, out);
        return 0;
    }
    // The settings are read only without --app-id. Their value goes through the same check below
    // as one typed by hand.
    const std::string appId =
        options.appId ? *options.appId : engine::Settings::Current().GetString("PUSH_APP_ID");
    // Checked before the store is opened, so a wrong identifier neither creates nor changes a
    // file.
    if (!engine::PushService::IsValidAppId(appId)) {
        err << "velorath notifications: '" << appId
            << "' is not an app identifier (36 characters, hexadecimal groups 8-4-4-4-12)\n";
        return 2;
    }
    auto store = engine::NotificationStore::Open(path);
    // A store that fell back to memory would take the message and lose it when this command ends.
    if (store->Path() != path) {
        err << "velorath notifications: the message is not sent, as '" << path << "' cannot be used\n";
        return 1;
    }
    // The text goes in as typed, with the current time from the wall clock.
    const std::int64_t id = engine::PushService::Send(*store, appId, options.title, *options.push,
                                                      engine::WallClock::Now().time_since_epoch().count());
    // An id of 0 means that nothing was sent, so no success line is printed.
    if (id == 0)
        return 1;
    out << "Sent push message " << id << " to " << appId << "\n";
    return 0;
}
