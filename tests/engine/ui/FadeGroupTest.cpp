/*
 * Checks how fade groups combine along a chain of parents. The fixture nests three groups above a
 * bare leaf; the tests change a group's fields or enabled state and read the combined result at
 * different depths. Alpha is a product, while each flag is a logical "and". A group that ignores
 * its parents cuts off those above it, whereas a disabled group drops out and leaves the rest of
 * the chain connected.
 */
#include "engine/ui/FadeGroup.h"

#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

class UIFadeGroupTest : public UITestScene {
protected:
    // canvas > outer > middle > inner > leaf, a group on each of the first three.
    GameObject* outerObject = CreateUIObject(eng, "Outer", canvas);
    GameObject* middleObject = CreateUIObject(eng, "Middle", outerObject);
    GameObject* innerObject = CreateUIObject(eng, "Inner", middleObject);
    GameObject* leaf = CreateUIObject(eng, "Leaf", innerObject);
    FadeGroup* outer = outerObject->AddComponent<FadeGroup>();
    FadeGroup* middle = middleObject->AddComponent<FadeGroup>();
    FadeGroup* inner = innerObject->AddComponent<FadeGroup>();
};

TEST_F(UIFadeGroupTest, AlphaMultipliesDownTheTreeUntilAGroupIgnoresItsParents) {
    outer->alpha = 0.5f;
    middle->alpha = 0.5f;
    inner->alpha = 0.8f;
    // 0.5 * 0.5 * 0.8 = 0.2. The leaf has no group of its own and gets the same value from the
    // groups above it.
    EXPECT_FLOAT_EQ(inner->EffectiveAlpha(), 0.2f);
    EXPECT_FLOAT_EQ(FadeGroup::AlphaAt(*leaf), 0.2f);
    EXPECT_FLOAT_EQ(FadeGroup::AlphaAt(*canvas), 1.0f);

    middle->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(inner->EffectiveAlpha(), 0.4f);
    middle->ignoreParentGroups = false;

    middle->SetEnabled(false);
    // Only the middle factor drops out and outer still counts: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(inner->EffectiveAlpha(), 0.4f);
    middle->SetEnabled(true);

    // Out-of-range alphas count as their clamped values.
    outer->alpha = 3;
    EXPECT_FLOAT_EQ(inner->EffectiveAlpha(), 0.4f);

    auto* image = leaf->AddComponent<Image>();
    image->color = {1, 0, 0, 0.5f};
    // The image's own alpha is multiplied by the group alpha: 0.5 * 0.4 = 0.2.
    EXPECT_EQ(image->DrawColor(), Color(1, 0, 0, 0.2f));
}

TEST_F(UIFadeGroupTest, InteractableAndBlockingAreFalseWhenAnyGroupAboveSaysSo) {
    struct Flag {
        const char* name;
        // Pointers to the field and to its static query let one loop body test both flags.
        bool FadeGroup::*field;
        bool (*at)(const GameObject&);
    };
    const Flag flags[] = {{"interactable", &FadeGroup::interactable, &FadeGroup::InteractableAt},
                          {"blocksInput", &FadeGroup::blocksInput, &FadeGroup::BlocksInputAt}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(f.at(*leaf));
        outer->*f.field = false;
        EXPECT_FALSE(f.at(*leaf));
        EXPECT_FALSE(f.at(*middleObject));
        EXPECT_TRUE(f.at(*canvas));
        // A group that starts a fresh chain is not held back by the groups above it.
        middle->ignoreParentGroups = true;
        EXPECT_TRUE(f.at(*leaf));
        inner->*f.field = false;
        EXPECT_FALSE(f.at(*leaf));
        inner->SetEnabled(false);
        EXPECT_TRUE(f.at(*leaf));

        // The next flag runs on the same groups, so each change is undone first.
        inner->SetEnabled(true);
        inner->*f.field = true;
        outer->*f.field = true;
        middle->ignoreParentGroups = false;
    }
    outer->interactable = false;
    EXPECT_FALSE(inner->EffectiveInteractable());
    EXPECT_TRUE(inner->EffectiveBlocksInput());
}

}  // namespace
}  // namespace engine::testing
