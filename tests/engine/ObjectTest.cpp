/*
 * Drives a real engine frame by frame through Harness and checks when component hooks run, how
 * objects, scenes and hierarchy behave, and which engine counts as current. Recorder components
 * append "tag.Hook" strings to the vector that journal points at. The Lifecycle fixture aims
 * journal at its own log during a test, and the tests clear that log between stages so that each
 * expectation covers one stage. The later suites build their own Harness and leave journal null,
 * so their Recorders stay silent.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Template.h"

using namespace engine;

namespace {

// Null outside Lifecycle tests, and Recorder checks for that before it writes.
std::vector<std::string>* journal = nullptr;

struct Recorder : Component {
    std::string tag;
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    void note(const char* what) {
        if (journal)
            journal->push_back(tag + "." + what);
    }
    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { note(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { note("Quit"); }
};

// Creates a Recorder in the middle of the update pass. The flag limits this to the first Update,
// so a second Step shows the hooks of one late component and not of two.
struct Spawner : Component {
    bool spawned = false;
    void Update() override {
        if (spawned)
            return;
        spawned = true;
        gameObject()->engine().CreateObject("late")->AddComponent<Recorder>("late");
    }
};

struct Lifecycle : ::testing::Test {
    std::vector<std::string> log;
    Harness h;
    void SetUp() override { journal = &log; }
    // Runs before the members are destroyed, so hooks fired while the harness shuts down find a
    // null journal instead of writing to the log.
    void TearDown() override { journal = nullptr; }
};

}  // namespace

TEST_F(Lifecycle, HooksRunInFrameOrder) {
    auto* obj = h.engine().CreateObject("a");
    obj->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before any Step; Start waits for the first
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    log.clear();
    h.engine().Destroy(obj);
    EXPECT_TRUE(obj->GetHandle());  // destruction waits for the end of the frame
    // The raw pointer may not be used after the next Step, so a handle is taken now to observe the
    // destruction.
    Handle<GameObject> handle = obj;
    h.Step();
    // An object marked for destruction still gets its Update and LateUpdate in that frame, and
    // then OnDisable before OnDestroy.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_FALSE(handle);
}

TEST_F(Lifecycle, InactiveObjectsWakeWhenFirstActivated) {
    auto* obj = h.engine().CreateObject("a");
    // Deactivated before the component is added; the other order would wake it inside
    // AddComponent.
    obj->SetActive(false);
    obj->AddComponent<Recorder>("a");
    h.Step();
    EXPECT_TRUE(log.empty());
    obj->SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    log.clear();
    h.Step();
    EXPECT_EQ(log.front(), "a.Start");
}

TEST_F(Lifecycle, ParentDeactivationReachesChildren) {
    auto* parent = h.engine().CreateObject("p");
    auto* child = h.engine().CreateObject("c", parent);
    child->AddComponent<Recorder>("c");
    log.clear();
    parent->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    // The child loses its effective activity and is told so, while its own flag stays true.
    EXPECT_EQ(log, std::vector<std::string>{"c.OnDisable"});
    h.Step();
    // Still the single OnDisable entry: an inactive component gets no Update.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Lifecycle, ComponentsAddedDuringUpdateStartNextFrame) {
    h.engine().CreateObject("s")->AddComponent<Spawner>();
    h.Step();
    // LateUpdate comes after Update in the same frame, yet the new component does not get it
    // before its Start in the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"late.Awake", "late.OnEnable"}));
    log.clear();
    h.Step();
    EXPECT_EQ(log, (std::vector<std::string>{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyingAParentDestroysChildrenAndClearsHandles) {
    auto* parent = h.engine().CreateObject("p");
    auto* child = h.engine().CreateObject("c", parent);
    Handle<Recorder> rec = child->AddComponent<Recorder>("c");
    Handle<GameObject> childHandle = child;
    h.engine().Destroy(parent);
    h.Step();
    EXPECT_FALSE(rec);
    EXPECT_FALSE(childHandle);
}

TEST_F(Lifecycle, PauseAndQuitReachLiveComponentsOnly) {
    h.engine().CreateObject("a")->AddComponent<Recorder>("a");
    auto* off = h.engine().CreateObject("off");
    off->AddComponent<Recorder>("off");
    off->SetActive(false);
    // One made while the word goes round hears it only the next time.
    struct Maker : Component {
        bool made = false;
        void OnApplicationPause(bool) override {
            // exchange returns the old value, so only the first pause message creates an object;
            // the Resume message does not make another.
            if (!std::exchange(made, true))
                gameObject()->engine().CreateObject("new")->AddComponent<Recorder>("new");
        }
    };
    h.engine().CreateObject("m")->AddComponent<Maker>();
    // Drops the entries from setting up, including the OnDisable of "off".
    log.clear();

    h.engine().SendApplicationPause(true);
    h.engine().SendApplicationPause(false);
    h.engine().SendApplicationQuit();

    // "off" is inactive and hears nothing. "new" wakes during Pause but misses that message, then
    // receives Resume and Quit after "a", which was created earlier.
    EXPECT_EQ(log, (std::vector<std::string>{"a.Pause", "new.Awake", "new.OnEnable", "a.Resume", "new.Resume",
                                             "a.Quit", "new.Quit"}));
}

TEST(Scenes, PersistentObjectsSurviveSceneReplacement) {
    Harness h;
    auto* kept = h.engine().CreateObject("kept");
    auto* dropped = h.engine().CreateObject("dropped");
    auto* keptChild = h.engine().CreateObject("child", kept);
    h.engine().DontDestroyOnLoad(keptChild);  // the root above moves
    Handle<GameObject> keptH = kept, droppedH = dropped;
    h.engine().ReplaceScenes("Story");
    h.Step();
    EXPECT_TRUE(keptH);
    EXPECT_FALSE(droppedH);
    EXPECT_EQ(kept->GetScene(), h.engine().PersistentScene());
    EXPECT_EQ(h.engine().ActiveScene()->Name(), "Story");
}

TEST(Scenes, FindObjectsOfTypeSeesActiveObjectsOfAllLoadedScenes) {
    Harness h;
    h.engine().CreateObject("a")->AddComponent<Recorder>();
    auto* persistent = h.engine().CreateObject("p");
    persistent->AddComponent<Recorder>();
    h.engine().DontDestroyOnLoad(persistent);
    auto* inactive = h.engine().CreateObject("i");
    inactive->AddComponent<Recorder>();
    inactive->SetActive(false);
    // Counts "a" in the active scene and "p" among the persistent objects; passing true adds the
    // inactive "i" and gives 3.
    EXPECT_EQ(h.engine().FindObjectsOfType<Recorder>().size(), 2u);
    EXPECT_EQ(h.engine().FindObjectsOfType<Recorder>(true).size(), 3u);
}

TEST(Hierarchy, SiblingOrderFindAndWorldPosition) {
    Harness h;
    auto* root = h.engine().CreateObject("root");
    auto* a = h.engine().CreateObject("a", root);
    auto* b = h.engine().CreateObject("b", root);
    h.engine().CreateObject("leaf", b);
    // The order becomes b, a, so a moves from index 0 to 1.
    b->SetAsFirstSibling();
    EXPECT_EQ(root->Child(0), b);
    EXPECT_EQ(a->SiblingIndex(), 1);
    EXPECT_NE(root->Find("b/leaf"), nullptr);
    EXPECT_EQ(root->Find("a/leaf"), nullptr);
    root->transform.localPosition = {10, 0, 0};
    root->transform.localScale = {2, 2, 1};
    a->transform.localPosition = {1, 1, 0};
    // The parent's scale applies before its position: x = 10 + 2 * 1 = 12 and y = 0 + 2 * 1 = 2.
    EXPECT_EQ(a->WorldPosition(), Vec3(12, 2, 0));
    a->SetWorldPosition({0, 0, 0});
    // The inverse of the sum above: (0 - 10) / 2 = -5 for x.
    EXPECT_EQ(a->transform.localPosition, Vec3(-5, 0, 0));
}

TEST(Templates, EachInstantiationBuildsAFreshTree) {
    Harness h;
    // The builder reaches the engine through Engine::Current(), so it relies on h holding the
    // newest live engine when Instantiate runs.
    Template<Recorder> tpl([](GameObject* parent) {
        auto* o = Engine::Current()->CreateObject("item", parent);
        Engine::Current()->CreateObject("icon", o);
        return o->AddComponent<Recorder>("item");
    });
    auto* parent = h.engine().CreateObject("list");
    Recorder* first = tpl.Instantiate(parent);
    Recorder* second = tpl.Instantiate(parent);
    EXPECT_NE(first, second);
    // Only direct children count, so the two icons, which sit one level lower, are not included.
    EXPECT_EQ(parent->ChildCount(), 2u);
    EXPECT_NE(second->gameObject()->Find("icon"), nullptr);
}

TEST(Engines, CurrentIsTheNewestLiveEngineWhateverOrderTheyEnd) {
    auto first = std::make_unique<Engine>();
    auto second = std::make_unique<Engine>();
    auto third = std::make_unique<Engine>();
    EXPECT_EQ(Engine::Current(), third.get());
    // Ending the middle engine must not disturb the current one, and when third ends the engine
    // must fall back to first, past the already ended second. Remembering just the previous engine
    // would not be enough.
    second.reset();
    EXPECT_EQ(Engine::Current(), third.get());
    third.reset();
    EXPECT_EQ(Engine::Current(), first.get());
    first.reset();
    EXPECT_EQ(Engine::Current(), nullptr);
}
