#pragma once
// The base of the hosts of screen states (BaseUIState). It has no members of its own: it marks the
// component that the states of a screen find on their object and switch through.

#include "engine/Component.h"

class BaseUI : public engine::Component {
protected:
    BaseUI() = default;
};
