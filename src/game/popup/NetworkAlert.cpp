/*
 * Turns the default alert's button callback into something a coroutine can await.
 */
#include "game/popup/NetworkAlert.h"

#include <memory>

#include "engine/Log.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/PopupManager.h"

namespace NetworkAlert {

engine::Task doShowAndWait() {
    if (!PopupManager::Instance())
        engine::Log::Warning("The network alert cannot be shown: there is no popup manager");
    // The flag is shared because the popup holds the callback separately from this coroutine; both
    // must refer to the same value.
    auto confirmed = std::make_shared<bool>(false);
    AlertPopup::ShowDefault({Title, Content, Button, [confirmed] { *confirmed = true; }});
    while (!*confirmed)
        co_await engine::NextFrame();
}

}  // namespace NetworkAlert
