#include "engine/ui/FadeGroup.h"

#include "engine/GameObject.h"

namespace engine {

namespace {

// Calls `visit` for every enabled group from the object up, stopping after the object whose group
// ignores its parents, or as soon as `visit` returns false.
template <class Visit>
void walkGroups(const GameObject& object, Visit visit) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool chainEnds = false;
        for (auto* group : o->GetComponents<FadeGroup>()) {
            if (!group->Enabled())
                continue;
            if (!visit(*group))
                return;
            chainEnds = chainEnds || group->ignoreParentGroups;
        }
        if (chainEnds)
            return;
    }
}

}  // namespace

float FadeGroup::AlphaAt(const GameObject& object) {
    float alpha = 1;
    walkGroups(object, [&](const FadeGroup& g) {
        alpha *= Clamp01(g.alpha);
        return alpha > 0;
    });
    return alpha;
}

bool FadeGroup::InteractableAt(const GameObject& object) {
    bool result = true;
    walkGroups(object, [&](const FadeGroup& g) {
        result = g.interactable;
        return result;
    });
    return result;
}

bool FadeGroup::BlocksInputAt(const GameObject& object) {
    bool result = true;
    walkGroups(object, [&](const FadeGroup& g) {
        result = g.blocksInput;
        return result;
    });
    return result;
}

}  // namespace engine
