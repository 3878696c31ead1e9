#pragma once
// The system browser and the store page opener. The game hands it a web or store address and forgets
// it; whoever runs the game decides what opening means (the desktop player may hand it to the desktop,
// the runner and tests only note it). By default the address is logged and remembered, nothing else.

#include <functional>
#include <string>

namespace engine {

namespace Browser {

using Opener = std::function<void(const std::string& url)>;

void OpenURL(const std::string& url);
// The game's page in the store of the running platform: the Android store's on Android, the iOS
// store's anywhere else. The links are the settings STORE_URL_ANDROID and STORE_URL_IOS.
std::string StorePageURL();
void OpenStorePage();
// Nothing restores the default.
void SetOpener(Opener opener);
// The address opened last, whatever opened it; empty before any.
const std::string& LastOpened();

}  // namespace Browser

}  // namespace engine
