#pragma once
// The stand-in for the install-attribution service's client. The game gives it the developer key and the
// app's store identifier and then initialises it with the key and the name of the object that receives
// its callbacks; it then counts the app's launches as the service would. The key is a credential: it is
// never logged or shown, only its last four characters. Process-wide, starting over with each new
// engine.

#include <string>
#include <string_view>

namespace engine {

class AttributionClient {
public:
    // Keys are 22 letters and digits.
    static bool IsValidDeveloperKey(std::string_view key);

    static void SetDeveloperKey(std::string_view key);
    static void SetAppId(std::string_view appId);
    // False, with an information line, for an empty key (a deployment without the service); false with an
    // error line for a key that is not of the service's form, one that differs from the
    // key given before, or a missing app identifier.
    static bool Initialize(std::string_view key, std::string_view callbackObjectName);

    static bool Initialized();
    // How many times Initialize succeeded since the engine started; the game means it to be once.
    static int InitializeCount();
    static const std::string& AppId();
    static const std::string& CallbackObjectName();
    // "...WXYZ": enough to tell keys apart in a log.
    static std::string MaskedKey(std::string_view key);
};

}  // namespace engine
