#pragma once
// Clips what its object's children draw to the object's rectangle, as a scroll view's viewport does
// with the content that scrolls out of it. It holds no state; a renderer reads it.

#include "engine/Component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
