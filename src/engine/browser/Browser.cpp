/*
 * Logs a requested page and then passes it to the one opener shared by the process, if set; an
 * empty address only gives a warning.
 */
#include "engine/browser/Browser.h"

#include "engine/Log.h"

namespace engine {

namespace {

Browser::Opener& currentOpener() {
    // Built on first use, so it exists whenever SetOpener runs.
    static Browser::Opener opener;
    return opener;
}

}  // namespace

void Browser::OpenURL(std::string_view url) {
    const std::string page(url);
    if (page.empty()) {
        Log::Warning("Browser: no page to open");
        return;
    }
    Log::Info("Browser: opening " + page);
    if (const Opener& opener = currentOpener())
        opener(page);
}

void Browser::SetOpener(Opener opener) {
    currentOpener() = std::move(opener);
}

}  // namespace engine
