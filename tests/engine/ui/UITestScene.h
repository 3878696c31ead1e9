#pragma once
// A fresh headless engine with one 1920 x 1080 canvas, and pointer gestures that queue input and step
// the frames that deliver it.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/InputDispatcher.h"
#include "engine/ui/UIBuilders.h"

namespace engine::testing {

class UITestScene : public ::testing::Test {
protected:
    Harness harness;
    Engine& eng = harness.engine();
    InputDispatcher& input = eng.Input();
    GameObject* canvas = CreateCanvas(eng, "Canvas");

    // Press and release in one frame.
    void Click(Vec2 p, int pointerId = 0) {
        input.QueuePointerDown(p, pointerId);
        input.QueuePointerUp(p, pointerId);
        harness.Step();
    }

    // Press, move through `frames` evenly spaced points (one per frame) and release at `to`.
    void Drag(Vec2 from, Vec2 to, int frames = 4) {
        input.QueuePointerDown(from);
        harness.Step();
        for (int i = 1; i <= frames; ++i) {
            input.QueuePointerMove(Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
            harness.Step();
        }
        input.QueuePointerUp(to);
        harness.Step();
    }
};

}  // namespace engine::testing
