#pragma once
// A group setting for a UI subtree: an alpha multiplied into everything below, whether the controls
// below accept presses, and whether the subtree catches the pointer at all. Groups combine down the tree
// until one that ignores its parents; a disabled group counts for nothing. It animates nothing itself.

#include "engine/Component.h"

namespace engine {

class GameObject;

class FadeGroup : public Component {
public:
    float alpha = 1;  // 0..1
    bool interactable = true;
    // False lets the pointer pass through this subtree to whatever lies below.
    bool blocksInput = true;
    // Starts a fresh chain: the groups above this one do not affect it or its subtree.
    bool ignoreParentGroups = false;

    float EffectiveAlpha() const { return AlphaAt(*gameObject()); }
    bool EffectiveInteractable() const { return InteractableAt(*gameObject()); }
    bool EffectiveBlocksInput() const { return BlocksInputAt(*gameObject()); }

    // The combined values of the groups on an object and above it.
    static float AlphaAt(const GameObject& object);
    static bool InteractableAt(const GameObject& object);
    static bool BlocksInputAt(const GameObject& object);
};

}  // namespace engine
