/*
 * Runs the story commands that write keys, unlock CGs and show notices, and checks what each
 * leaves behind: the key on the server and in the account, the like particle, the reward line, the
 * notice and the events of Affinity. Execute and Skip are compared, since skipping drops some of
 * these effects. A save travels over loopback, so a test first waits with KeyBecomes before it
 * relies on the account holding the key.
 */
#include "game/affinity/AffinityCommands.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Tween.h"
#include "game/affinity/AffinityFixture.h"
#include "game/stage/CameraEffectManager.h"
#include "game/stage/CompleteChapterRewardList.h"
#include "game/stage/VNCharacterManager.h"
#include "game/stage/likeParticleObject.h"

namespace {

// Does nothing itself; the commands need some component to be executed on.
struct HostComponent : engine::Component {};

const char* kMarenScene = R"({"affinityKeys": [
    {"key": "maren_1", "book": 1, "chapter": 3, "AffinityTarget": 1, "AffinityAmount": 5}], "Total": 5})";

}  // namespace

class AffinityCommandsTest : public AffinityFixture {
protected:
    engine::GameObject* host = eng.CreateObject("Host");
    VNCharacterManager* characters = nullptr;
    CameraEffectManager* effects = nullptr;
    CompleteChapterRewardList* rewards = nullptr;
    std::vector<likeParticleObject*> likes;

    void SetUp() override {
        AffinityFixture::SetUp();
        characters = eng.CreateObject("VNCharacterManager")->AddComponent<VNCharacterManager>();
        characters->Positions = {{-3, -1, 0}, {3, -1, 0}};
        // Answers any name with a figure of that id, so the tests can put characters on stage
        // without figure files.
        characters->figures = FigureLibrary([](const std::string& name) -> std::optional<std::string> {
            return R"({"id": ")" + name + R"(", "characterName": "C", "kind": "TestVNCharacter"})";
        });
        effects = eng.CreateObject("CameraEffectManager")->AddComponent<CameraEffectManager>();
        effects->likeParticleTemplate =
            engine::Template<likeParticleObject>([this](engine::GameObject* parent) {
                // Made inactive and turned by 45 degrees on purpose: the test of an earned like
                // can then see that showing it switches it on and sets the rotation back to 0.
                engine::GameObject* object = eng.CreateObject("Like", parent);
                object->SetActive(false);
                object->transform.localEulerAngles = {0, 0, 45};
                likes.push_back(object->AddComponent<likeParticleObject>());
                return likes.back();
            });
        rewards = eng.CreateObject("RewardList")->AddComponent<CompleteChapterRewardList>();
        effects->RewardList = rewards;
        harness.Step();
    }

    void stand(const std::string& id, int slot) {
        characters->AddCharacter(characters->FindTemplate(id));
        characters->SetPosition(id, slot, 1, 0);
    }
    engine::Component& Host() { return *hostComponent; }
    // Must stay below `host`, because members are initialised in the order of their declaration
    // and this one uses it.
    HostComponent* hostComponent = host->AddComponent<HostComponent>();
};

TEST_F(AffinityCommandsTest, EarningAffinityWritesThePlayThroughShowsTheLikeAndEvaluates) {
    LoadTables(kMarenScene);
    stand("1", 1);
    std::vector<std::vector<int>> evaluations;
    affinity->Evaluated.Add([&](const std::vector<int>& scores) { evaluations.push_back(scores); });
    // One completion and one restart make this play-through 3, so the command has to save "3" and
    // not "1".
    Chapter().complete_count = 1;
    Chapter().reset_count = 1;

    AddAffinityCommand command;
    command.KeyTitle = "maren_1";
    command.characterID = 1;
    command.ResultObjectText = "Maren likes that.";
    command.Execute(Host());

    ASSERT_EQ(likes.size(), 1u);
    engine::GameObject* like = likes[0]->gameObject();
    EXPECT_TRUE(like->ActiveInHierarchy());
    const engine::Vec3 stage = characters->GetCharacterActualPosition("1");
    // The like is placed relative to the character in x and z, but at a fixed height of 2.
    EXPECT_FLOAT_EQ(like->WorldPosition().x, stage.x - 2.3f);
    EXPECT_FLOAT_EQ(like->WorldPosition().y, 2);
    EXPECT_FLOAT_EQ(like->WorldPosition().z, stage.z - 1);
    EXPECT_FLOAT_EQ(like->transform.localEulerAngles.z, 0);
    EXPECT_EQ(rewards->Rewards(), (std::vector<std::string>{"Maren likes that."}));
    // The evaluation right after the save still sees the key as the account held it before.
    EXPECT_EQ(evaluations, (std::vector<std::vector<int>>{{0, 0}}));
    ASSERT_TRUE(KeyBecomes("maren_1", "3"));
    // The saved "3" matches the current play-through, so the 5 points of the scene count now.
    EXPECT_EQ(affinity->GetAffinity(0), 5);

    // The like leaves by itself 3 s later, also at another time scale.
    eng.SetTimeScale(0.25f);
    // At a scale of 0.25 these 3.05 s are only about 0.76 s of game time, so a timer that ran on
    // scaled time would leave the like standing.
    harness.StepFor(3.05);
    EXPECT_EQ(eng.FindObjectOfType<likeParticleObject>(), nullptr);
}

TEST_F(AffinityCommandsTest, ACharacterOffStageGetsNoLikeButTheKeyIsSavedAndEvaluated) {
    LoadTables(kMarenScene);
    int evaluations = 0;
    affinity->Evaluated.Add([&](const std::vector<int>&) { ++evaluations; });
    AddAffinityCommand command;
    command.KeyTitle = "maren_1";
    // Nobody with this id was put on stage, so there is no position to show a like at.
    command.characterID = 2;
    command.Execute(Host());
    EXPECT_TRUE(likes.empty());
    EXPECT_EQ(evaluations, 1);
    ASSERT_TRUE(KeyBecomes("maren_1", "1"));
}

TEST_F(AffinityCommandsTest, SkippingAnAffinitySceneSavesTheKeyAndTheLineOnly) {
    LoadTables(kMarenScene);
    // The character is on stage here, so the missing like below is due to the skip and not to an
    // absent character.
    stand("1", 0);
    int evaluations = 0;
    affinity->Evaluated.Add([&](const std::vector<int>&) { ++evaluations; });
    AddAffinityCommand command;
    command.KeyTitle = "maren_1";
    command.characterID = 1;
    command.ResultObjectText = "line";
    command.Skip(Host());
    EXPECT_EQ(rewards->Rewards().size(), 1u);
    EXPECT_TRUE(likes.empty());
    EXPECT_EQ(evaluations, 0);
    ASSERT_TRUE(KeyBecomes("maren_1", "1"));
}

TEST_F(AffinityCommandsTest, WithoutAPlayerKeysAreNotWrittenButTheOtherStepsRun) {
    // Takes away the player that SetUp logged in.
    account->ApplyAccountReply(nlohmann::json{{"user_id", ""}});
    AddAffinityCommand affinityCommand;
    affinityCommand.KeyTitle = "maren_1";
    affinityCommand.ResultObjectText = "line";
    affinityCommand.Execute(Host());
    AddKeyCommand keyCommand;
    keyCommand.KeyTitle = "door";
    keyCommand.KeyValue = "open";
    keyCommand.Execute(Host());
    // A save that must not happen cannot be waited for, so half a second of frames gives a stray
    // one time to reach the server before the count.
    harness.StepFor(0.5);
    EXPECT_EQ(server.Saves(), 0);
    EXPECT_EQ(rewards->Rewards().size(), 1u);
}

TEST_F(AffinityCommandsTest, APlainKeyIsSavedWithTheCurrentChapter) {
    AddKeyCommand command;
    command.KeyTitle = "door";
    command.KeyValue = "open";
    command.Execute(Host());
    ASSERT_TRUE(KeyBecomes("door", "open"));
    // A command without a title is dropped: "shut" does not show up among the saved keys, and
    // "door" is not written twice.
    command.KeyTitle = {};
    command.KeyValue = "shut";
    command.Execute(Host());
    harness.StepFor(0.5);
    EXPECT_EQ(server.SavedKeys(), (std::vector<std::string>{"door=open"}));
}

TEST_F(AffinityCommandsTest, AnUnlockedCGShowsNoNoticeAndNoLineButIsRememberedAsTheLast) {
    std::vector<std::string> unlocked;
    affinity->Unlocked.Add([&](const std::string& key) { unlocked.push_back(key); });
    UnlockCGCommand command;
    command.CGName = "cg_lanterns";
    command.NotificationText = "New CG: Lanterns";
    command.Execute(Host());
    // The wait matters for the second half: the CG counts as unlocked only once the account holds
    // its key.
    ASSERT_TRUE(KeyBecomes("cg_lanterns", "unlocked"));
    EXPECT_EQ(notices, (std::vector<std::string>{"New CG: Lanterns"}));
    EXPECT_EQ(rewards->Rewards(), (std::vector<std::string>{"New CG: Lanterns"}));
    EXPECT_EQ(unlocked, (std::vector<std::string>{"cg_lanterns"}));

    // Another name is put in first, so that reading "cg_lanterns" back proves that the skip wrote
    // it.
    engine::PlayerPrefs::SetString("LASTCG", "other");
    command.Skip(Host());
    EXPECT_EQ(engine::PlayerPrefs::GetString("LASTCG"), "cg_lanterns");
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(rewards->Rewards().size(), 1u);
    EXPECT_EQ(unlocked.size(), 1u);
}

TEST_F(AffinityCommandsTest, WithoutACurrentChapterACGIsOnlyRememberedAsTheLast) {
    // A key is saved with its chapter, so without one there is no save, and no notice either.
    GameStatus::Instance()->CurrentChapter = nullptr;
    UnlockCGCommand command;
    command.CGName = "cg_roof";
    command.NotificationText = "New CG";
    command.Execute(Host());
    EXPECT_EQ(engine::PlayerPrefs::GetString("LASTCG"), "cg_roof");
    EXPECT_TRUE(notices.empty());
    harness.StepFor(0.5);
    EXPECT_EQ(server.Saves(), 0);
}

TEST_F(AffinityCommandsTest, ANoticeCommandShowsItsMessageAfterItsDelay) {
    ShowNotificationCommand command;
    command.message = "The tide turns.";
    command.delay = 0.5f;
    command.Execute(Host());
    EXPECT_TRUE(notices.empty());
    harness.StepFor(0.5);
    EXPECT_EQ(notices, (std::vector<std::string>{"The tide turns."}));
    command.Skip(Host());
    // Twice the delay of the command, so a notice that the skip had merely put off would have come
    // by now.
    harness.StepFor(1);
    EXPECT_EQ(notices.size(), 1u);
}
