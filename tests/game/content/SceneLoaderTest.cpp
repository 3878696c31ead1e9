/*
 * Checks a scene load from request to switch, frame by frame, with the loading overlay present.
 * LoadScene() only queues the work; later frames run the registered build steps, report progress
 * to listeners and the bar, hold at full for a second, then call back and switch scenes. The
 * timing checks rely on the harness advancing 1/60 second per frame. A second test covers a name
 * that was never registered.
 */
#include "game/content/SceneLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/loading/SceneRegistry.h"
#include "game/content/LoadingOverlayFixture.h"

namespace {

using SceneLoaderTest = LoadingOverlayFixture;

// The steps weigh 1 and 2, so the first completes a third of the work: raw progress 0.9 * 1/3 =
// 0.3. Reports are scaled by the 0.9 ceiling, giving 0.3 / 0.9 = 1/3 and then 0.9 / 0.9 = 1.
TEST_F(SceneLoaderTest, ReportsAThirdThenAllWaitsASecondRunsTheCallbackAndSwitches) {
    // Raw progress 0.3 after the first step and 0.9 after the second.
    eng.Scenes().Register("Next", std::vector<engine::SceneBuildStep>{
                                      {1, [](engine::Engine& e) { e.CreateObject("NextThing"); }},
                                      {2, [](engine::Engine& e) { e.CreateObject("OtherThing"); }},
                                  });
    eng.CreateObject("OldThing");
    SceneLoader* loader = SceneLoader::Instance();
    std::vector<float> reported;
    std::vector<float> done;
    loader->OnLoadingProgress.Add([&](const std::string& scene, float p) {
        EXPECT_EQ(scene, "Next");
        reported.push_back(p);
    });
    loader->OnLoadingDone.Add([&](const std::string&, float p) { done.push_back(p); });
    // Negative means not called yet, since engine time doesn't go below zero.
    double calledAt = -1;
    engine::LogCapture log;

    const double start = eng.time();
    loader->LoadScene("Next", [&] {
        calledAt = eng.time();
        EXPECT_NE(eng.FindObject("OldThing"), nullptr) << "the callback runs before the switch";
    });
    EXPECT_FALSE(bar->AllowShowBar()) << "nothing happens before the next frame";
    // One frame for each report: 0 at the start, then one after each build step.
    harness.Step(3);
    EXPECT_TRUE(bar->AllowShowBar());
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_FLOAT_EQ(reported[0], 0);
    EXPECT_FLOAT_EQ(reported[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(reported[2], 1);
    EXPECT_TRUE(bar->ShowingBar());
    EXPECT_EQ(bar->BarPercentage->Text(), "100 %");
    // The final 4 comes from float rounding: to seven digits a third prints as 0.3333333, but a
    // hundred times it as 33.33334.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loading progress: 33.33334%"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "LoadingScene :Next - 0.3333333"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Loading progress: 100%"));

    // Brings the time to 0.95 seconds after the request, short of the 1.05 at which the callback
    // is due; the next 0.2 passes it.
    harness.StepFor(0.9);
    EXPECT_LT(calledAt, 0);
    EXPECT_NE(eng.FindObject("OldThing"), nullptr);
    harness.StepFor(0.2);
    // Three frames to reach full progress, 3/60 = 0.05, plus the one-second wait.
    EXPECT_NEAR(calledAt - start, 3.0 / 60 + 1, 1e-9);
    EXPECT_EQ(done, std::vector<float>{1});
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "LoadingScene Done:Next - 1"));
    EXPECT_FALSE(bar->ShowingBar());
    EXPECT_EQ(eng.ActiveScene()->Name(), "Next");
    EXPECT_EQ(eng.FindObject("OldThing"), nullptr);
    EXPECT_NE(eng.FindObject("OtherThing"), nullptr);
    // The overlay and the loader carry on.
    EXPECT_EQ(LoadingBar::Instance(), bar);
    EXPECT_EQ(SceneLoader::Instance(), loader);
    // Neither the wait nor the switch adds a report.
    EXPECT_EQ(reported.size(), 3u);
}

// Five frames are more than the three that a full load needs to report 1, so a late report would
// show up. Not even the initial 0 is sent, and the current scene stays active.
TEST_F(SceneLoaderTest, AnUnknownSceneEndsTheLoadWithoutProgress) {
    engine::LogCapture log;
    int reports = 0;
    SceneLoader::Instance()->OnLoadingProgress.Add([&](const std::string&, float) { ++reports; });
    SceneLoader::Instance()->LoadScene("Nowhere");
    harness.Step(5);
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "Scene 'Nowhere' couldn't be loaded because it is not registered"));
    EXPECT_EQ(eng.ActiveScene()->Name(), "Main");
}

}  // namespace
