/*
 * Gives a cover widget two templates, asks it for one by index and checks after a frame step what
 * hangs below it: a single child built from the chosen template, at the position the template gave
 * it, or no child when the index fits no template.
 */
#include "game/menu/GalleryCover.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"

namespace {

TEST(GalleryCover, ShowsOneCopyOfTheChosenCoverAndNoneForAnIndexOutOfRange) {
    engine::Harness harness;
    engine::Engine& eng = harness.engine();
    engine::GameObject* widget = eng.CreateObject("Cover");
    auto* cover = widget->AddComponent<GalleryCover>();
    // Each template runs later, inside SetCover, so it must copy the name; a reference to the loop
    // variable would dangle by then.
    for (const char* name : {"CoverA", "CoverB"})
        cover->CoverTemplates.emplace_back([&eng, name](engine::GameObject* parent) {
            engine::GameObject* made = eng.CreateObject(name, parent);
            made->transform.localPosition = {12, -4, 0};
            return made;
        });

    cover->SetCover(1);
    harness.Step();
    ASSERT_EQ(widget->ChildCount(), 1u);
    EXPECT_EQ(widget->Child(0)->Name(), "CoverB");
    EXPECT_FLOAT_EQ(widget->Child(0)->transform.localPosition.x, 12);
    EXPECT_EQ(cover->ActiveCover.Get(), widget->Child(0));

    cover->SetCover(0);
    harness.Step();
    ASSERT_EQ(widget->ChildCount(), 1u);
    EXPECT_EQ(widget->Child(0)->Name(), "CoverA");

    // With two templates, 2 is one past the end and -1 lies below the start. The first pass has to
    // remove CoverA; the second starts with nothing shown.
    for (int outside : {2, -1}) {
        cover->SetCover(outside);
        harness.Step();
        EXPECT_EQ(widget->ChildCount(), 0u) << outside;
        EXPECT_FALSE(cover->ActiveCover);
    }
}

}  // namespace
