#pragma once
// The stand-in for the system browser and the app-store opener: a page to open is logged and handed to
// the opener the app installs (the desktop player can hand it to the desktop). Without an opener the
// log line is all that happens, as on a device without a browser. It never fetches anything itself.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Browser {
public:
    using Opener = std::function<void(const std::string& url)>;

    static void OpenURL(std::string_view url);
    // An empty opener goes back to logging only.
    static void SetOpener(Opener opener);
};

}  // namespace engine
