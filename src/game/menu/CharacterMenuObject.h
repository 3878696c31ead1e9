#pragma once
// One figure of the character menu: placed like a banner content, and in addition its image shrinks
// and darkens as it moves left of the front and takes the colour its place gives it.

#include "game/menu/BannerContent.h"

class CharacterMenuObject : public BannerContent {
protected:
    engine::Color applyLook(float pos, float alpha) override;
};
