#pragma once
// A polygon outline on an object, in its own units: the shape of a tap area that is not a rectangle.
// It only holds the points; the hit test that uses them belongs to whoever reads it. Points go round
// the outline in either direction, the last one joining the first.

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class PolygonCollider2D : public Component {
public:
    std::vector<Vec2> points;
};

}  // namespace engine
