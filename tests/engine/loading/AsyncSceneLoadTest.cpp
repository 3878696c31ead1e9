/*
 * Follows scenes as they load in the background, frame by frame, and compares what their
 * components were told and when. Journal components append their lifecycle calls to a log owned by
 * the fixture, so the order across objects and scenes can be read from one list. Scenes are
 * registered as build functions or weighted steps, and the harness advances the engine one frame
 * at a time. The tests cover holding a finished load, queueing, failure, and a held load overtaken
 * by a direct one.
 */
#include "engine/loading/AsyncSceneLoad.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// Records its lifecycle calls as "tag.Method", for example "old.Update".
struct Journal : Component {
    std::vector<std::string>* log = nullptr;
    std::string tag;
    void note(const char* what) {
        // The log is null until the fixture sets it after AddComponent, so calls made during
        // AddComponent leave no entry.
        if (log)
            log->push_back(tag + "." + what);
    }
    void Awake() override { note("Awake"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void OnDestroy() override { note("OnDestroy"); }
};

class SceneLoadTest : public ::testing::Test {
protected:
    Journal* journal(const std::string& objectName, const std::string& tag) {
        auto* j = eng.CreateObject(objectName)->AddComponent<Journal>();
        j->log = &log;
        j->tag = tag;
        return j;
    }
    // Empties the log as it returns it, so later checks see just what happened since.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    bool contains(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    // Before the engine, which journals its objects' destruction as it ends.
    std::vector<std::string> log;
    Harness harness;
    // Bound to the harness's engine, so it must be declared after the harness.
    Engine& eng = harness.engine();
};

TEST_F(SceneLoadTest, BuildsStepByStepHeldAtNinetyThenSwitchesKeepingThePersistentSet) {
    // A handle turns false once its component is destroyed, so it can still be tested after the
    // switch, when a raw pointer would dangle.
    Handle<Journal> old(journal("OldThing", "old"));
    GameObject* keeper = eng.CreateObject("Keeper");
    eng.DontDestroyOnLoad(keeper);
    // The weights set how far each step moves the progress: the first is 1 of 3, which gives 0.9 *
    // 1/3 = 0.3, and the second fills the rest up to the held value.
    eng.Scenes().Register("Next", std::vector<SceneBuildStep>{
                                      {1, [this](Engine&) { journal("First", "first"); }},
                                      {2, [this](Engine&) { journal("Second", "second"); }},
                                  });
    // Lets the old scene start up, then drops those entries from the log.
    harness.Step();
    take();

    auto load = eng.LoadSceneAsync("Next");
    ASSERT_NE(load, nullptr);
    // Set before any frame runs, so the load cannot switch scenes as soon as its steps are done.
    load->allowSceneActivation = false;
    EXPECT_FLOAT_EQ(load->progress(), 0);

    // One build step runs per frame, so the load needs two frames to reach the held value.
    harness.Step();
    EXPECT_FLOAT_EQ(load->progress(), 0.3f);
    harness.Step();
    EXPECT_EQ(load->progress(), AsyncSceneLoad::HeldProgress);
    // Held: the new objects sleep and are out of every lookup, the old scene plays on.
    harness.Step(30);
    EXPECT_EQ(load->progress(), AsyncSceneLoad::HeldProgress);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(eng.FindObject("First"), nullptr);
    EXPECT_FALSE(contains("first.Awake"));
    EXPECT_TRUE(contains("old.Update"));
    EXPECT_EQ(eng.ActiveScene()->Name(), "Main");

    // Cleared so that the exact comparison below covers the switch frame alone.
    take();
    load->allowSceneActivation = true;
    // A single frame destroys the old scene, switches, and takes the new objects through Awake,
    // Start and their first Update.
    harness.Step();
    EXPECT_TRUE(load->isDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_FLOAT_EQ(load->progress(), 1);
    EXPECT_EQ(eng.ActiveScene()->Name(), "Next");
    // The old scene is gone before the new one wakes, and nothing of it updates in the switch frame.
    std::vector<std::string> expected{"old.OnDestroy", "first.Awake",  "second.Awake", "first.Start",
                                      "second.Start",  "first.Update", "second.Update"};
    EXPECT_EQ(take(), expected);
    EXPECT_FALSE(old);
    EXPECT_NE(eng.FindObject("Keeper"), nullptr);
    EXPECT_NE(eng.FindObject("Second"), nullptr);
    // The kept object survives without its home being counted as a second loaded scene.
    EXPECT_EQ(eng.LoadedScenes().size(), 1u);
}

TEST_F(SceneLoadTest, LoadsRunOneAfterAnotherAndAnEmptySceneSwitchesAtOnce) {
    // An empty function means there is nothing to build, so this load finishes in its first frame.
    eng.Scenes().Register("Empty", std::function<void(Engine&)>{});
    eng.Scenes().Register("Full", [this](Engine&) { journal("Thing", "thing"); });
    auto first = eng.LoadSceneAsync("Empty");
    auto second = eng.LoadSceneAsync("Full");
    harness.Step();
    EXPECT_TRUE(first->isDone());
    EXPECT_EQ(eng.ActiveScene()->Name(), "Empty");
    // The second load was requested before that frame, but does not begin while the first is under
    // way.
    EXPECT_FLOAT_EQ(second->progress(), 0);
    harness.Step(2);
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(eng.ActiveScene()->Name(), "Full");
    EXPECT_NE(eng.FindObject("Thing"), nullptr);
}

TEST_F(SceneLoadTest, UnknownScenesAndFailingBuildsLeaveTheCurrentSceneAlone) {
    journal("Current", "current");
    LogCapture capture;
    // An unknown name is refused at the call with a null result and a logged error, so callers
    // must test the pointer before using it.
    EXPECT_EQ(eng.LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_TRUE(
        capture.Contains(LogLevel::Error, "Scene 'Nowhere' couldn't be loaded because it is not registered"));
    EXPECT_EQ(eng.LoadScene("Nowhere"), nullptr);

    // The object is made before the throw, so the load has a half-built scene to discard. Its
    // component must never wake, and the current scene must stay active.
    eng.Scenes().Register("Broken", [this](Engine&) {
        journal("Half", "half");
        throw std::runtime_error("no art");
    });
    auto load = eng.LoadSceneAsync("Broken");
    harness.Step(3);
    // A failed load also counts as done, so code waiting on isDone() is released and must ask
    // Failed() to tell the two apart.
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->Failed());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Loading scene 'Broken' failed: no art"));
    EXPECT_EQ(eng.ActiveScene()->Name(), "Main");
    EXPECT_NE(eng.FindObject("Current"), nullptr);
    EXPECT_EQ(eng.LoadedScenes().size(), 1u);
    EXPECT_FALSE(contains("half.Awake"));
}

TEST_F(SceneLoadTest, AnObjectMadePersistentWhileHeldWakesAtOnceAndLoadSceneBuildsEverything) {
    LogCapture capture;
    // The first step moves its own object out of the scene being built. That object must wake in
    // the same frame, while the rest of the scene stays asleep.
    eng.Scenes().Register("WithService", std::vector<SceneBuildStep>{
                                             {1,
                                              [this](Engine& e) {
                                                  Journal* j = journal("Service", "service");
                                                  e.DontDestroyOnLoad(j->gameObject());
                                              }},
                                             {1, [this](Engine&) { journal("Local", "local"); }},
                                         });
    auto load = eng.LoadSceneAsync("WithService");
    load->allowSceneActivation = false;
    harness.Step();
    EXPECT_TRUE(contains("service.Awake"));
    EXPECT_NE(eng.FindObject("Service"), nullptr);
    EXPECT_EQ(eng.FindObject("Local"), nullptr);

    take();
    // Runs both steps within the call and switches at once, although a load of the same scene is
    // still pending. The Local found below belongs to this new scene.
    Scene* scene = eng.LoadScene("WithService");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(eng.ActiveScene(), scene);
    EXPECT_NE(eng.FindObject("Local"), nullptr);
    // The held load lost its scene to the replacement and gives up.
    harness.Step();
    EXPECT_TRUE(load->Failed());
    EXPECT_TRUE(capture.Contains(
        LogLevel::Error, "Loading scene 'WithService' failed: its scene was unloaded before the switch"));
}

}  // namespace
