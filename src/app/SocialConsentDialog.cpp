/*
 * Puts the social login's consent question to the player as a popup with an allow and a deny
 * button, each passing its result to the login's callback. Use installs the handler and Remove
 * clears it.
 */
#include "app/SocialConsentDialog.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/services/SocialLogin.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/PopupManager.h"

namespace SocialConsentDialog {

namespace {

// "public_profile", "email" -> "your public profile and email".
std::string permissionText(const std::vector<std::string>& permissions) {
    std::string text;
    for (std::size_t i = 0; i < permissions.size(); ++i) {
        std::string name = permissions[i];
        for (char& c : name)
            if (c == '_')
                c = ' ';
        // The separator depends on the position: none before the first name, " and " before the
        // last, a comma otherwise. Three names a, b, c become "a, b and c".
        text += (i == 0 ? "" : i + 1 == permissions.size() ? " and " : ", ") + name;
    }
    return text.empty() ? "your account" : "your " + text;
}

}  // namespace

void Use() {
    engine::LocalSocialLogin::Shared().SetConsentHandler(
        [](const std::vector<std::string>& permissions, std::function<void(bool)> answer) {
            // Without a popup manager nobody can answer: the login is refused rather than left hanging.
            if (!PopupManager::Instance()) {
                answer(false);
                return;
            }
            // Both buttons hold their own copy of the callback, because the popup is answered
            // after this handler has returned.
            ModalPopup::ShowDefault({Title, "Velorath would like to use " + permissionText(permissions) + ".",
                                     Allow, Deny, [answer] { answer(true); }, [answer] { answer(false); }});
        });
}

void Remove() {
    engine::LocalSocialLogin::Shared().SetConsentHandler(nullptr);
}

}  // namespace SocialConsentDialog
