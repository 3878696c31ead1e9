#pragma once
// One content of a carousel, placed by a position in [-1, 1] around the front: it slides sideways by
// its left or right offset and fades out towards either end. A banner content computes its colour but
// leaves its image as it is (CharacterMenuObject tints and shrinks its image too).

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Image;
}

class BannerContent : public engine::Component {
public:
    // Scene configuration.
    engine::Handle<engine::Image> image;
    float leftoff = 0;
    float rightoff = 0;
    engine::Color tint = engine::Color::White();

    float Position() const { return position; }
    void SetPosition(float value) { updatePosition(value); }
    // The colour the content's place gives it.
    engine::Color Color() const { return color; }

protected:
    void Start() override;
    // The colour of the place `pos` (already in [-1, 1]) with its fade `alpha`, after applying
    // whatever look that place gives the image: here only the tint faded, with the image untouched.
    virtual engine::Color applyLook(float pos, float alpha);

    void updatePosition(float pos);

private:
    void takeStartingPosition();

    float position = 0;
    engine::Vec3 vec3Pos;
    bool hasStartingPosition = false;
    engine::Color color = engine::Color::White();
};
