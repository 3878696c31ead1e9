#include "engine/InputDispatcher.h"

namespace engine {

void InputDispatcher::ProcessQueued() {}

}  // namespace engine
