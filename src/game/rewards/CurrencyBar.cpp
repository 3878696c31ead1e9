/*
 * Writes a fixed text into the heart label when enabled and at each key count change. The listener
 * lives from OnEnable to OnDisable.
 */
#include "game/rewards/CurrencyBar.h"

#include "engine/ui/RichTextLabel.h"
#include "game/account/PlayerAccount.h"

void CurrencyBar::OnEnable() {
    if (!playerAccount)
        playerAccount = PlayerAccount::Instance();
    show();
    if (PlayerAccount* account = playerAccount.Get()) {
        engine::Handle<CurrencyBar> self(this);
        keyCountListener = account->keyCountChanged.Add([self](std::int32_t, std::int32_t) {
            if (CurrencyBar* bar = self.Get())
                bar->show();
        });
    }
}

void CurrencyBar::OnDisable() {
    // The handle is checked because the account may be gone before the bar is disabled.
    if (PlayerAccount* account = playerAccount.Get())
        account->keyCountChanged.Remove(keyCountListener);
    keyCountListener = 0;
}

void CurrencyBar::show() {
    if (engine::RichTextLabel* label = heartLabel.Get())
        label->SetText(HeartText);
}
