/*
 * Awake either claims the shared handle for its own canvas or, when another live canvas holds it,
 * destroys its own object.
 */
#include "game/menu/SystemUICanvas.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace {

engine::Handle<SystemUICanvas>& kept() {
    static engine::Handle<SystemUICanvas> instance;
    // The comma expression makes this static's one-time initialisation register the reset on the
    // first call only.
    static const bool registered = (engine::ProcessState::RegisterReset([] { instance.Reset(); }), true);
    (void)registered;
    return instance;
}

}  // namespace

SystemUICanvas* SystemUICanvas::Instance() {
    return kept().Get();
}

void SystemUICanvas::Awake() {
    if (SystemUICanvas* existing = kept().Get(); existing && existing != this) {
        engine().Destroy(gameObject());
        return;
    }
    kept() = this;
    engine().DontDestroyOnLoad(gameObject());
}
