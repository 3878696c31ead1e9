/*
 * Destroys the cover on show before instantiating the chosen template, and keeps the new handle so
 * the next call can remove it.
 */
#include "game/menu/GalleryCover.h"

#include "engine/Engine.h"

void GalleryCover::SetCover(int id) {
    const engine::Template<>* chosen =
        id >= 0 && static_cast<std::size_t>(id) < CoverTemplates.size() ? &CoverTemplates[id] : nullptr;
    if (engine::GameObject* shown = ActiveCover.Get())
        engine().Destroy(shown);
    ActiveCover.Reset();
    if (chosen)
        ActiveCover = chosen->Instantiate(gameObject());
}
