/*
 * Checks the dialogue boxes in three layers: the static kind and transcript helpers, the manager's
 * choice of active box, and what the player sees as boxes fade and type. The plain tests need no
 * engine; the rest run on DialogueBoxFixture under two alias names, which group the tests by
 * subject. Most go through ShowDialogueText and HideDialogueText, then compare the transcript, the
 * manager's active and previous box and content, or the visible text and alpha. Checks made
 * straight after a call see the state before any time has passed; those after Settle see the
 * finished one.
 */
#include "game/text/DialogueBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/text/DialogueBoxFixture.h"

namespace dialogue_testing {
namespace {

// KindOf accepts any class, so having a kind proves nothing by itself; IsDialogueBoxKind has to
// tell boxes from other components. KindName works for both and keeps the namespace, as in
// engine::Image.
TEST(DialogueBoxKindTest, OnlyTheRegisteredBoxClassesAreKindsAndEachIsNamedAfterItsClass) {
    struct Case {
        DialogueBoxKind kind;
        bool isBox;
        std::string name;
    };
    const Case cases[] = {
        {DialogueBox::KindOf<ChatDialogueBox>(), true, "ChatDialogueBox"},
        {DialogueBox::KindOf<AsideDialogueBox>(), true, "AsideDialogueBox"},
        {DialogueBox::KindOf<DimmedDialogueBox>(), true, "DimmedDialogueBox"},
        {DialogueBox::KindOf<IMDialogueBox>(), true, "IMDialogueBox"},
        // A component that is part of a box is not a box.
        {DialogueBox::KindOf<IMMessageBox>(), false, "IMMessageBox"},
        {DialogueBox::KindOf<engine::Image>(), false, "engine::Image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DialogueBox::IsDialogueBoxKind(c.kind), c.isBox);
        EXPECT_EQ(DialogueBox::KindName(c.kind), c.name);
    }
}

TEST(DialogueContentsTest, ContentsBecomeAJsonArrayForTheTranscript) {
    struct Case {
        DialogueContents contents;
        std::string json;
    };
    // Colours become eight hex digits with alpha last. Each component is scaled to 255: 126/255
    // gives 7E, and an alpha of 0.5 gives 127.5, which is rounded up to 80. In the last row 2 is
    // clamped to FF, -1 to 00, and 0.2 becomes 51, or 33. A picture is written as its path and an
    // empty entry as null.
    const Case cases[] = {
        {{}, "[]"},
        {{"Hi", "Mia", Color(126 / 255.0f, 235 / 255.0f, 249 / 255.0f, 1)}, R"(["Hi","Mia","#7EEBF9FF"])"},
        {{"m", true, Color::White(), Picture{"icons/mia"}}, R"(["m",true,"#FFFFFFFF","icons/mia"])"},
        {{"m", false, Color(0, 0, 0, 0.5f), std::monostate{}}, R"(["m",false,"#00000080",null])"},
        // Out-of-range components are clamped; text is escaped.
        {{"say \"hi\"\n", Color(2, -1, 0.2f, 1)}, R"(["say \"hi\"\n","#FF0033FF"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ContentsToJson(c.contents), c.json);
    }
}

using DialogueBoxManagerTest = DialogueBoxFixture;

TEST_F(DialogueBoxManagerTest, AtMostOneKindIsActiveAndTheSameKindUpdatesInPlace) {
    using Request = std::function<void(DialogueBoxManager&)>;
    // Each helper wraps one call in a Request that keeps its own copy of the contents, so the
    // table can hold whole sequences and replay them later.
    auto showChat = [](DialogueContents c) -> Request {
        return [c](DialogueBoxManager& m) { m.ShowDialogueText<ChatDialogueBox>(c); };
    };
    auto showAside = [](DialogueContents c) -> Request {
        return [c](DialogueBoxManager& m) { m.ShowDialogueText<AsideDialogueBox>(c); };
    };
    auto showIM = [](DialogueContents c) -> Request {
        return [c](DialogueBoxManager& m) { m.ShowDialogueText<IMDialogueBox>(c); };
    };
    Request hide = [](DialogueBoxManager& m) { m.HideDialogueText(); };
    struct Case {
        std::string name;
        std::vector<Request> requests;
        std::vector<std::string> transcript;
        DialogueBox* active;
        DialogueBox* previous;
        std::optional<DialogueContents> content;
    };
    // The previous box is whatever was active just before the last request. That is why two chat
    // lines in a row leave chat as both active and previous, and why a final hide leaves im as
    // previous with nothing active.
    const std::vector<Case> cases = {
        {"another kind hides the one before",
         {showChat({"Hi", "Mia"}), showAside({"Night fell."})},
         {R"(show ChatDialogueBox ["Hi","Mia"])", "hide ChatDialogueBox",
          R"(show AsideDialogueBox ["Night fell."])"},
         aside,
         chat,
         DialogueContents{"Night fell."}},
        {"the same kind is not hidden first",
         {showChat({"Hi", "Mia"}), showChat({"Bye", "Mia"})},
         {R"(show ChatDialogueBox ["Hi","Mia"])", R"(show ChatDialogueBox ["Bye","Mia"])"},
         chat,
         chat,
         DialogueContents{"Bye", "Mia"}},
        {"hiding with nothing active only clears the content", {hide}, {}, nullptr, nullptr, std::nullopt},
        {"hiding hides the active box",
         {showIM({"hey", true, Color::White(), std::monostate{}}), hide},
         {R"(show IMDialogueBox ["hey",true,"#FFFFFFFF",null])", "hide IMDialogueBox"},
         nullptr,
         im,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two hides are needed to reset the manager between cases. The first moves the active box
        // to previous; the second, with nothing active, moves null there. With one hide, the case
        // that expects a null previous box would still find chat from the case before it.
        manager->HideDialogueText();
        manager->HideDialogueText();
        // The resetting hides may have logged an entry, so the transcript is emptied after them.
        transcript.clear();
        for (const Request& request : c.requests)
            request(*manager);
        EXPECT_EQ(transcript, c.transcript);
        EXPECT_EQ(manager->ActiveBox(), c.active);
        EXPECT_EQ(manager->PreviousBox(), c.previous);
        EXPECT_EQ(manager->ActiveContent(), c.content);
    }
}

TEST_F(DialogueBoxManagerTest, AKindThatIsNotADialogueBoxIsLoggedAndChangesNothing) {
    manager->ShowDialogueText<ChatDialogueBox>({"Hi", "Mia"});
    transcript.clear();
    engine::LogCapture log;
    // One class from the engine and one that is part of a box: both must be refused, with one
    // error each.
    manager->ShowDialogueText({"Hi"}, DialogueBox::KindOf<engine::Image>());
    manager->ShowDialogueText({"Hi"}, DialogueBox::KindOf<IMMessageBox>());
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Type is not dialogue box!"));
    EXPECT_TRUE(transcript.empty());
    EXPECT_EQ(manager->ActiveBox(), chat);
    // Still null: an accepted request would have moved chat here, so the refusal has to come
    // before the manager changes any state.
    EXPECT_EQ(manager->PreviousBox(), nullptr);
    EXPECT_EQ(manager->ActiveContent(), (DialogueContents{"Hi", "Mia"}));
}

TEST_F(DialogueBoxManagerTest, AKindWithNoBoxHidesTheActiveOneAndTheListIsReadAgainWhenItGrows) {
    // Dimmed is a proper box kind but is left out of the list, so this request passes the kind
    // check and fails only when the box is looked up.
    manager->AvailableDialogs = {chat, aside};
    manager->ShowDialogueText<ChatDialogueBox>({"Hi", "Mia"});
    manager->ShowDialogueText<DimmedDialogueBox>({"Darkness."});
    EXPECT_EQ(transcript.back(), "hide ChatDialogueBox");
    EXPECT_EQ(manager->ActiveBox(), nullptr);
    EXPECT_EQ(manager->PreviousBox(), chat);
    // Nothing was shown, so the content is still the chat line's.
    EXPECT_EQ(manager->ActiveContent(), (DialogueContents{"Hi", "Mia"}));

    transcript.clear();
    // No box is active by now, so this hide logs nothing, but it still clears the content left
    // over from the chat line.
    manager->HideDialogueText();
    EXPECT_TRUE(transcript.empty());
    EXPECT_EQ(manager->ActiveContent(), std::nullopt);

    // The earlier failed lookup must not be remembered: once the box is in the list, the same
    // request finds it.
    manager->AvailableDialogs.push_back(dimmed);
    manager->ShowDialogueText<DimmedDialogueBox>({"Darkness."});
    EXPECT_EQ(manager->ActiveBox(), dimmed);
    EXPECT_EQ(transcript, (std::vector<std::string>{R"(show DimmedDialogueBox ["Darkness."])"}));
}

using ChatDialogueBoxTest = DialogueBoxFixture;

TEST_F(ChatDialogueBoxTest, TheSameSpeakerIsNotRevealedAgainButTheSpeechIs) {
    TextDisplay* name = chat->titleText.Get();
    TextDisplay* speech = chat->contentText.Get();
    manager->ShowDialogueText<ChatDialogueBox>({"Hello there.", "Mia"});
    Settle();
    ASSERT_EQ(Shown(name), "Mia");
    ASSERT_EQ(Shown(speech), "Hello there.");

    manager->ShowDialogueText<ChatDialogueBox>({"Again.", "Mia"});
    // No frame has run since the call. The name is still complete because the speaker is
    // unchanged, while the speech has gone back to empty to type out again.
    EXPECT_EQ(Shown(name), "Mia");
    EXPECT_FALSE(name->IsRevealing());
    EXPECT_EQ(Shown(speech), "");
    Settle();
    EXPECT_EQ(Shown(speech), "Again.");

    manager->ShowDialogueText<ChatDialogueBox>({"Yes.", "Kai"});
    // A different speaker makes the name start from empty too.
    EXPECT_EQ(Shown(name), "");
    Settle();
    EXPECT_EQ(Shown(name), "Kai");
}

TEST_F(ChatDialogueBoxTest, TheNamePlateTakesOnlyAColourGivenAsTheThirdEntry) {
    const Color before{0.1f, 0.2f, 0.3f, 1};
    const Color pink{1, 0.5f, 0.7f, 1};
    struct Case {
        std::string name;
        DialogueContents contents;
        Color plate;
    };
    // The third entry counts only if it holds a colour; the text "pink" in that place is ignored,
    // and so is a missing entry. The last row has no name either, yet its message must still
    // appear.
    const Case cases[] = {
        {"message and name only", {"Hi", "Mia"}, before},
        {"a colour", {"Hi", "Mia", pink}, pink},
        {"not a colour", {"Hi", "Mia", "pink"}, before},
        {"message only", {"Hi"}, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since the pink from the second row would otherwise still be on
        // the plate in the third.
        chat->titleBGImage->color = before;
        manager->ShowDialogueText<ChatDialogueBox>(c.contents);
        Settle();
        EXPECT_EQ(chat->titleBGImage->color, c.plate);
        EXPECT_EQ(Shown(chat->contentText.Get()), "Hi");
    }
}

TEST_F(DialogueBoxManagerTest, SwitchingKindsFadesTheOldBoxOutEmptyAndTheNewOneIn) {
    manager->ShowDialogueText<ChatDialogueBox>({"Hi", "Mia"});
    Settle();
    EXPECT_EQ(Alpha(chat->fadeGroup), 1);
    EXPECT_EQ(Alpha(chat->titleBackgroundFadeGroup), 1);

    manager->ShowDialogueText<AsideDialogueBox>({"Night fell."});
    // The text goes at once; the box fades.
    EXPECT_EQ(chat->titleText->originalContent(), "");
    EXPECT_EQ(Shown(chat->titleText.Get()), "");
    EXPECT_EQ(Shown(chat->contentText.Get()), "");
    harness.StepFor(0.2);
    // After 0.2 seconds both fades are under way at once: the new box does not wait for the old
    // one to vanish. By 0.4 seconds both must have ended, so a longer fade time would break the
    // checks below.
    EXPECT_GT(Alpha(chat->fadeGroup), 0);
    EXPECT_LT(Alpha(chat->fadeGroup), 1);
    EXPECT_GT(Alpha(aside->fadeGroup), 0);
    harness.StepFor(0.2);
    EXPECT_EQ(Alpha(chat->fadeGroup), 0);
    EXPECT_EQ(Alpha(chat->titleBackgroundFadeGroup), 0);
    EXPECT_EQ(Alpha(aside->fadeGroup), 1);
    Settle();
    EXPECT_EQ(Shown(aside->contentText.Get()), "Night fell.");
}

TEST_F(DialogueBoxManagerTest, ABoxThatComesBackOnScreenStartsEmptyAndFadesOut) {
    struct Case {
        std::string name;
        DialogueBox* box;
        engine::FadeGroup* group;
        TextDisplay* text;
        std::function<void()> show;
    };
    // The table holds pointers into the boxes and lambdas that use the fixture, so it is built
    // inside the test, after SetUp.
    const Case cases[] = {
        {"chat", chat, chat->fadeGroup.Get(), chat->contentText.Get(),
         [&] {
             manager->ShowDialogueText<ChatDialogueBox>({"Hi", "Mia"});
         }},
        {"aside", aside, aside->fadeGroup.Get(), aside->contentText.Get(),
         [&] { manager->ShowDialogueText<AsideDialogueBox>({"Hi"}); }},
        {"dimmed", dimmed, dimmed->fadeGroup.Get(), dimmed->contentText.Get(),
         [&] { manager->ShowDialogueText<DimmedDialogueBox>({"Hi"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        Settle();
        ASSERT_EQ(Shown(c.text), "Hi");
        ASSERT_EQ(c.group->alpha, 1);
        // Switching the object off and on goes past the manager, so it is the box itself that must
        // drop its text when enabled and fade from 1 back to 0.
        c.box->gameObject()->SetActive(false);
        c.box->gameObject()->SetActive(true);
        // Checked before any step: the text is gone at once, while the alpha is given time to
        // fall.
        EXPECT_EQ(Shown(c.text), "");
        Settle();
        EXPECT_EQ(c.group->alpha, 0);
    }
}

TEST_F(DialogueBoxManagerTest, OnlyTheDimmedBoxLetsAFadeOutRunOnUnderItsFadeIn) {
    struct Case {
        std::string name;
        engine::FadeGroup* group;
        std::function<void()> show;
        std::size_t fadesAfterShowingAgain;
    };
    // When a box is shown again during its fade-out, aside replaces that fade and leaves one
    // tween; dimmed keeps it and adds the fade-in, which makes two. Both must still end at full
    // alpha.
    const Case cases[] = {
        {"aside", aside->fadeGroup.Get(), [&] { manager->ShowDialogueText<AsideDialogueBox>({"Hi"}); }, 1},
        {"dimmed", dimmed->fadeGroup.Get(), [&] { manager->ShowDialogueText<DimmedDialogueBox>({"Hi"}); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        Settle();
        manager->HideDialogueText();
        // Stops partway through the fade-out, which the switching test shows is still running
        // after 0.2 seconds.
        harness.StepFor(0.2);
        c.show();
        // The count covers the whole engine, so no other box may be fading at this point. The hide
        // and Settle at the end of each pass see to that; without them, the aside's fade-out would
        // be counted in the dimmed case.
        EXPECT_EQ(eng.Tweens().ActiveCount(), c.fadesAfterShowingAgain);
        Settle();
        EXPECT_EQ(c.group->alpha, 1);
        manager->HideDialogueText();
        Settle();
    }
}

// To the manager the thread is hidden like any other box, and the transcript says so, but on
// screen it stays at full alpha with its bubble active and the text intact. A change that made
// every box fade out on hide would break this.
TEST_F(DialogueBoxManagerTest, TheMessageThreadStaysBeneathAChatLine) {
    manager->ShowDialogueText<IMDialogueBox>({"hey", true, Color::White(), std::monostate{}});
    Settle();
    manager->ShowDialogueText<ChatDialogueBox>({"Who was that?", "Mia"});
    Settle();
    EXPECT_EQ(transcript[1], "hide IMDialogueBox");
    EXPECT_EQ(Alpha(im->fadeGroup), 1);
    ASSERT_EQ(im->spawnedBox().size(), 1u);
    IMMessageBox* bubble = im->spawnedBox().front().Get();
    EXPECT_TRUE(bubble->gameObject()->ActiveInHierarchy());
    EXPECT_EQ(Shown(bubble->contentText.Get()), "hey");
}

}  // namespace
}  // namespace dialogue_testing
