#pragma once
// Starts the install-attribution client once per run of the game. Any scene may hold one: the first to
// start is kept across scene changes and initialises the client; every later one destroys its object.
// The developer key and the app identifier come from the settings ATTRIBUTION_DEV_KEY and
// ATTRIBUTION_APP_ID.

#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"

class AttributionHandler : public engine::Component {
public:
    AttributionHandler();

    // The one kept handler, or nullptr.
    static AttributionHandler* Instance();

    std::string devKey;
    std::string appID;

protected:
    void Start() override;

private:
    static engine::Handle<AttributionHandler>& instanceSlot();
};
