#pragma once
// Opens the user agreement or the help page in the system browser, for the buttons that offer them.
// The addresses are deployment settings ("USER_AGREEMENT_URL", "HELP_URL"), taken when the component
// is created unless the scene set them.

#include <string>

#include "engine/Component.h"

class EULAlink : public engine::Component {
public:
    std::string eulaurl;
    std::string helpurl;

    void OpenEULA();
    void OpenHelp();

protected:
    void Awake() override;
};
