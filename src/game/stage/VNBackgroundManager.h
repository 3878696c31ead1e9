#pragma once
// The story screen's background picture: one sprite renderer on the manager's own object, switched by
// name. It neither loads pictures nor fades between them; a change shows at once.

#include <string>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/stage/SpriteRenderer.h"
#include "game/core/Singleton.h"

class VNBackgroundManager : public Singleton<VNBackgroundManager> {
public:
    // Taken from the manager's object when it first becomes active; a manager without one adds its own,
    // so that a self-made service still shows backgrounds.
    engine::Handle<engine::SpriteRenderer> spriteRen;

    // Raised after every change, with the picture now shown ("" for none).
    engine::Event<const std::string&> BackgroundChanged;

    // Shows `picture` at once; "" leaves the background empty.
    void ChangeBackground(const std::string& picture);
    // The picture shown now, "" for none.
    std::string CurrentBackground() const;

protected:
    void Awake() override;

private:
    engine::SpriteRenderer* renderer();
};
