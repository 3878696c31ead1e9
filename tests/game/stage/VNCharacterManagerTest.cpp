/*
 * Calls the character manager directly, without scripts, and checks where figures stand, how they
 * slide and what is reported. A slot keeps its figures in arrival order, and each arrival or
 * departure gives the others in it new places. The manager knows a figure's target at once, while
 * the figure itself reaches it over the given duration, so tests compare
 * GetCharacterActualPosition for the target with at() for the drawn position. Calls with a
 * duration need the harness stepped before the end position can be checked.
 */
#include "game/stage/VNCharacterManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CharacterStageTestSupport.h"

using engine::LogLevel;
using engine::Vec3;
using Lines = std::vector<std::string>;

namespace {

TEST_F(CharacterStageTest, CharactersSharingASlotAreCentredAndSpacedInArrivalOrder) {
    struct Case {
        Lines ids;
        std::vector<float> xs;
    };
    // Neighbours stand 2.3 apart around the slot's centre: x = (i - (n - 1) / 2) * 2.3, so three
    // figures give -2.3, 0 and 2.3.
    const Case cases[] = {
        {{"ana"}, {0}},
        {{"ana", "ben"}, {-1.15f, 1.15f}},
        {{"ana", "ben", "cai"}, {-2.3f, 0, 2.3f}},
    };
    for (const Case& c : cases) {
        // Empties the slot so that arrival order starts afresh; figures left from the previous
        // case would keep their places in the count.
        manager->ExitAllCharacter();
        for (const std::string& id : c.ids)
            place(id, 2);
        EXPECT_EQ(manager->NumberOfOnScreenCharacter(), static_cast<int>(c.ids.size()));
        for (std::size_t i = 0; i < c.ids.size(); ++i) {
            // Slot 2 stands at (0, -1, 0); each later arrival is 0.1 nearer the camera.
            const Vec3 expected{c.xs[i], -1, -(0.1f * static_cast<float>(i) + 1)};
            ExpectNear(at(c.ids[i]), expected, c.ids[i] + " of " + std::to_string(c.ids.size()));
            ExpectNear(manager->GetCharacterActualPosition(c.ids[i]), expected, c.ids[i]);
        }
    }
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Updating Position : 2 , count : 3"));
    // The log line uses the character's display name, not its id.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Cai : (2.30, -1.00, -1.20)"));
    // An unknown id gives the zero vector, which by itself cannot be told from a real position.
    ExpectNear(manager->GetCharacterActualPosition("nobody"), {0, 0, 0});
}

TEST_F(CharacterStageTest, DistanceShrinksRaisesAndPushesBackTheFigure) {
    struct Case {
        float distance, scale, y, z;
    };
    // Slot 3 stands at (3, -1, 0); the figure stands at the slot's height at distance 1.
    const Case cases[] = {{1, 1, -1, -1}, {2, 0.5f, 3, -0.5f}, {4, 0.25f, 5, -0.25f}, {0.5f, 2, -9, -2}};
    for (const Case& c : cases) {
        place("ana", 3, c.distance);
        const std::string what = "distance " + std::to_string(c.distance);
        ExpectNear(at("ana"), {3, c.y, c.z}, what);
        ExpectNear(scaleOf("ana"), {c.scale, c.scale, 1}, what);
    }
}

TEST_F(CharacterStageTest, AFirstPlacementSlidesInFromTheEntryPointOfItsSlot) {
    // Entry point used by the slot with the same index.
    const int entryBySlot[] = {0, 1, 1, 0, 1, 0};
    for (int slot = 0; slot < 6; ++slot) {
        // Without this, a figure still on stage from the previous slot would slide across instead
        // of entering.
        manager->ExitAllCharacter();
        place("ana", slot, 2, 0.4f);
        const Vec3 e = kEntryPoints[entryBySlot[slot]];
        const std::string what = "slot " + std::to_string(slot);
        // At distance 2 the figure is half size and 4 units higher, at the entry point as in its slot.
        EXPECT_TRUE(shown("ana")) << what;
        ExpectNear(at("ana"), {e.x, e.y + 4, e.z - 0.5f}, what + " start");
        ExpectNear(scaleOf("ana"), {0.5f, 0.5f, 1}, what + " start");
        h.StepFor(0.4);
        const Vec3 p = kSlots[slot];
        ExpectNear(at("ana"), {p.x, p.y + 4, p.z - 0.5f}, what + " end");
        EXPECT_FALSE(moving("ana")) << what;
        EXPECT_EQ(changes.back(), "enter ana " + std::to_string(slot));
    }
}

TEST_F(CharacterStageTest, ALeaverStopsCountingAtOnceAndItsNeighbourClosesUp) {
    place("ana", 2);
    place("ben", 2);
    manager->ExitScreen("ana", 0, 0.4f);
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 1);
    EXPECT_TRUE(shown("ana"));  // still sliding out
    // The target is already the slot's centre, although ben has not started to move there on
    // screen.
    ExpectNear(manager->GetCharacterActualPosition("ben"), {0, -1, -1});

    h.StepFor(0.2);
    // Halfway through, both figures are checked against bounds alone, so the test does not depend
    // on the easing curve.
    EXPECT_LT(at("ana").x, -1.15f);
    EXPECT_GT(at("ana").x, -20);
    EXPECT_GT(at("ben").x, 0);
    EXPECT_LT(at("ben").x, 1.15f);

    h.StepFor(0.2);
    EXPECT_FALSE(shown("ana"));
    // Only x goes to the entry point; height and depth stay.
    ExpectNear(at("ana"), {-20, -1, -1});
    ExpectNear(at("ben"), {0, -1, -1});
    EXPECT_EQ(changes.back(), "exit ana 0");
}

TEST_F(CharacterStageTest, MovingBetweenSlotsSlidesAcrossAndClosesUpTheOldSlot) {
    place("ana", 1);
    place("ben", 1);
    place("cai", 3);
    manager->SetPosition("ana", 3, 1, 0.4f);
    h.Step();
    // Sliding from its old place, not re-entering from entry point 0 at x = -20.
    EXPECT_GT(at("ana").x, -4.15f);
    EXPECT_LT(at("ana").x, 4.15f);
    h.StepFor(0.4);
    ExpectNear(at("ben"), {-3, -1, -1});
    // cai was in slot 3 first and shifts left to 3 - 1.15, leaving 3 + 1.15 to the newcomer.
    ExpectNear(at("cai"), {1.85f, -1, -1});
    ExpectNear(at("ana"), {4.15f, -1, -1.1f});
    EXPECT_EQ(changes.back(), "move ana 3");

    // Placing a character in the slot it stands in makes it the latest arrival.
    manager->SetPosition("cai", 3, 1, 0);
    EXPECT_EQ(slotOrder(3), (Lines{"ana", "cai"}));
    ExpectNear(at("cai"), {4.15f, -1, -1.1f});
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 3);
}

TEST_F(CharacterStageTest, RefusedPlacementsWarnAndLeaveTheStageAsItWas) {
    place("ana", 1);
    const Vec3 before = at("ana");
    // A refused request must be checked before the figure is taken out of its old slot, or ana
    // would vanish from slot 1. Distance 0 has no valid scale, since scale is 1 / distance.
    const std::pair<const char*, std::function<void()>> requests[] = {
        {"negative slot", [&] { manager->SetPosition("ana", -1, 1, 0); }},
        {"slot past the last", [&] { manager->SetPosition("ana", 6, 1, 0); }},
        {"distance 0", [&] { manager->SetPosition("ana", 2, 0, 0); }},
        {"negative distance", [&] { manager->SetPosition("ana", 2, -1, 0); }},
        {"unknown character", [&] { manager->SetPosition("zed", 2, 1, 0); }},
        {"unknown character leaving", [&] { manager->ExitScreen("zed", 0, 0); }},
    };
    for (const auto& [what, request] : requests) {
        log.Clear();
        request();
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << what;
        EXPECT_EQ(slotOrder(1), Lines{"ana"}) << what;
        EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 1) << what;
        ExpectNear(at("ana"), before, what);
    }
    // SetPosition does not load figures; a figure has to be loaded before it is placed.
    EXPECT_FALSE(manager->CharacterIsLoaded("zed"));
}

TEST_F(CharacterStageTest, AnEntryPointThatIsNotConfiguredMakesTheMoveInstant) {
    // Two entry points are configured, 0 and 1, so index 2 below has no position to slide to and
    // ana is hidden at once instead of after 0.4 s.
    place("ana", 2);
    manager->ExitScreen("ana", 2, 0.4f);
    EXPECT_FALSE(shown("ana"));
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 0);

    // Leaves entry point 0 alone, so ben has nowhere to start from and appears directly in his
    // slot.
    manager->EntryPoint.resize(1);
    place("ben", 1, 1, 0.4f);  // slot 1 enters by entry point 1
    ExpectNear(at("ben"), {-3, -1, -1});
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(CharacterStageTest, OnlyAStillSpeakerBounces) {
    place("ana", 1, 1, 0.4f);
    place("ben", 3, 1, 0.4f);
    // ana is still sliding in, so the request is dropped rather than kept for later: no bounce has
    // been reported when the slide ends.
    manager->DialogBounce("Ana");
    h.StepFor(0.4);
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "bounce ana"), 0);

    // The speaker is matched without regard to case.
    manager->DialogBounce("ANA");
    manager->DialogBounce("ana");  // already bouncing
    EXPECT_EQ(std::count(changes.begin(), changes.end(), "bounce ana"), 1);
    float swell = 0;
    for (int frame = 0; frame < 6; ++frame) {
        h.Step();
        swell = std::max(swell, std::abs(scaleOf("ana").x - 1));
        ExpectNear(scaleOf("ben"), {1, 1, 1}, "ben");
    }
    EXPECT_GT(swell, 0);
    // The swell stays within 1 percent; the extra 0.0001 is room for float rounding.
    EXPECT_LE(swell, 0.0101f);
    EXPECT_FALSE(moving("ana"));
    ExpectNear(scaleOf("ana"), {1, 1, 1}, "after the bounce");
}

TEST_F(CharacterStageTest, PlacingACharacterAgainWhileItLeavesKeepsItOnStage) {
    place("ana", 2);
    manager->ExitScreen("ana", 1, 0.4f);
    h.StepFor(0.2);
    // The new placement has to cancel the rest of the exit, including the hiding at its end.
    // Stepping 1 s goes well past the moment when that would have happened.
    manager->SetPosition("ana", 2, 1, 0.4f);
    EXPECT_EQ(changes.back(), "move ana 2");  // it was still on stage, so it does not re-enter
    h.StepFor(1);
    EXPECT_TRUE(shown("ana"));
    ExpectNear(at("ana"), {0, -1, -1});
    EXPECT_EQ(manager->NumberOfOnScreenCharacter(), 1);
}

}  // namespace
