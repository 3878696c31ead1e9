#pragma once
// The menu's heart counter. Hearts are not limited in this game, so it always reads "Unlimited"; it
// still listens to the balance so that a change redraws it.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"

class PlayerAccount;
namespace engine {
class RichTextLabel;
}

class CurrencyBar : public engine::Component {
public:
    static constexpr const char* HeartText = "Unlimited";

    engine::Handle<engine::RichTextLabel> heartLabel;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void show();

    engine::Handle<PlayerAccount> playerAccount;
    engine::ListenerId keyCountListener = 0;
};
