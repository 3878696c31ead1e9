/*
 * Checks where Instance() gets its object: it adopts an active component already placed in a
 * scene, or else creates one that survives scene changes. The origin decides what happens after
 * destruction: a placed instance may be replaced by a later one, while a destroyed self-made one
 * leaves Instance() returning null. Each test builds its own engine, with the log capture declared
 * first so that it also covers the engine's setup and teardown.
 */
#include "game/core/Singleton.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// Used where no instance is placed, so Instance() has to make one itself.
class AudioService : public Singleton<AudioService> {};
// A separate type, so its singleton state doesn't mix with AudioService's.
class PlacedService : public Singleton<PlacedService> {};

}  // namespace

TEST(Singleton, FirstCallCreatesOneSurvivingObject) {
    LogCapture log;
    Harness h;
    AudioService* first = AudioService::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->Name(), "(singleton) " + AudioService::TypeName());
    EXPECT_EQ(first->gameObject()->GetScene(), h.engine().PersistentScene());
    EXPECT_TRUE(AudioService::SurvivesSceneChanges());
    EXPECT_EQ(AudioService::Instance(), first);
    // Still one message after repeated calls: creation is logged, and handing out the known
    // instance is not.
    EXPECT_EQ(log.Count(LogLevel::Info), 1);
    EXPECT_EQ(h.engine().FindObjectsOfType<AudioService>().size(), 1u);

    h.engine().ReplaceScenes("Next");
    h.Step();
    EXPECT_EQ(AudioService::Instance(), first);
}

// An adopted instance stays in its own scene and goes with it. That doesn't count as quitting, so
// the next Instance() call searches again and finds the component in the new scene.
TEST(Singleton, AdoptsThePlacedInstanceAndLooksAgainAfterItsSceneGoes) {
    LogCapture log;
    Harness h;
    auto* placed = h.engine().CreateObject("DialogueRoot")->AddComponent<PlacedService>();
    EXPECT_EQ(PlacedService::Instance(), placed);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[Singleton] Using instance already created: DialogueRoot"));
    EXPECT_FALSE(PlacedService::SurvivesSceneChanges());

    h.engine().ReplaceScenes("Story");
    h.Step();
    EXPECT_FALSE(PlacedService::ApplicationIsQuitting());
    auto* next = h.engine().CreateObject("StoryRoot")->AddComponent<PlacedService>();
    EXPECT_EQ(PlacedService::Instance(), next);
}

// The error doesn't stop the call from returning one of the two. Which one is left open, so the
// test doesn't depend on search order.
TEST(Singleton, TwoPlacedInstancesReportAnError) {
    LogCapture log;
    Harness h;
    auto* a = h.engine().CreateObject("a")->AddComponent<PlacedService>();
    auto* b = h.engine().CreateObject("b")->AddComponent<PlacedService>();
    PlacedService* got = PlacedService::Instance();
    EXPECT_TRUE(got == a || got == b);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "[Singleton] Something went really wrong  - there should never be more than 1 "
                             "singleton! Reopening the scene might fix it."));
}

TEST(Singleton, NothingAfterTheSelfMadeInstanceIsDestroyed) {
    LogCapture log;
    Harness h;
    AudioService* service = AudioService::Instance();
    h.engine().Destroy(service->gameObject());
    // Runs a frame so that the destruction has been carried out before Instance() is asked again.
    h.Step();
    EXPECT_EQ(AudioService::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "[Singleton] Instance '" + AudioService::TypeName() +
                                                    "' already destroyed on application quit. Won't create "
                                                    "again - returning null."));
    // Makes sure that the null result didn't come with a new object created behind it.
    EXPECT_EQ(h.engine().FindObjectsOfType<AudioService>().size(), 0u);
}

// The search passes over inactive objects, so Instance() creates a new component on another object
// rather than returning the hidden one.
TEST(Singleton, InactivePlacedInstanceIsNotAdopted) {
    LogCapture log;
    Harness h;
    auto* obj = h.engine().CreateObject("hidden");
    obj->AddComponent<PlacedService>();
    obj->SetActive(false);
    PlacedService* got = PlacedService::Instance();
    ASSERT_NE(got, nullptr);
    EXPECT_NE(got->gameObject(), obj);
}
