/*
 * Steps a text reveal frame by frame and checks what the label shows, how the content is cut into
 * segments and when the completion callback runs. ShowText puts in the player's name, then splits
 * the content at the tags a listed processor answers; the segments play in order under their own
 * processors or the default one. Other markup stays in the text for the label. Segment indices
 * count the tags too, and a frame lasts a sixtieth of a second, which turns speeds into frame
 * counts.
 */
#include "game/text/TextDisplay.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UIBuilders.h"
#include "game/account/PlayerAccount.h"

using namespace TextProcessorSystem;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Builds a label and a display on one UI object with four processors, each answering to its own
// tag. No default processor is set, so a test that wants untagged text typed must assign one
// before ShowText.
struct Display : ::testing::Test {
    engine::Harness h;
    engine::RichTextLabel* label = nullptr;
    TextDisplay* display = nullptr;
    std::shared_ptr<RolloutCharacterProcessor> type = std::make_shared<RolloutCharacterProcessor>();
    std::shared_ptr<DelayProcessor> delay = std::make_shared<DelayProcessor>();
    std::shared_ptr<DeletedTextProcessor> erase = std::make_shared<DeletedTextProcessor>();
    std::shared_ptr<DummyProcessor> dummy = std::make_shared<DummyProcessor>();

    void SetUp() override {
        type->RespondingTag = "type";
        type->defaultSpeed = 40;
        delay->RespondingTag = "delay";
        erase->RespondingTag = "erase";
        erase->defaultShowSheed = 40;
        erase->defaultDeleteSpeed = 60;
        dummy->RespondingTag = "dummy";
        auto* canvas = engine::CreateCanvas(h.engine(), "Canvas");
        auto* object = engine::CreateUIObject(h.engine(), "Speech", canvas, {1200, 300});
        label = object->AddComponent<engine::RichTextLabel>();
        display = object->AddComponent<TextDisplay>();
        display->textProcessors = {type, delay, erase, dummy};
    }

    // The characters the player sees now.
    std::string Visible() { return label->VisibleText(); }
    // Returns the number of frames stepped. A reveal that never ends gives maxFrames instead of
    // hanging the test, so callers can check that the result is below the limit.
    int RunUntilDone(int maxFrames = 100000) {
        int frames = 0;
        while (display->IsRevealing() && frames < maxFrames) {
            h.Step();
            ++frames;
        }
        return frames;
    }
    // Writes each segment as [start,length tag=argument], with several processors listed from the
    // innermost tag outwards. A segment without processors has only its two numbers.
    std::string Describe() {
        std::string out;
        for (auto& s : display->textSegments()) {
            out += "[" + std::to_string(s.StartIndex) + "," + std::to_string(s.Length);
            if (s.ActiveProcessors)
                for (auto& p : *s.ActiveProcessors) out += " " + p.Processor->RespondingTag + "=" + p.Arg;
            out += "]";
        }
        return out;
    }
};

}  // namespace

TEST_F(Display, SegmentsFollowTheProcessorTags) {
    struct Case {
        const char* content;
        const char* segments;
    };
    // In "a<type=20>bcd</>e" the opening tag fills indices 1 to 9, so "bcd" starts at 10, and
    // after the three characters of </> the "e" is at 16. A self-closing tag gives a segment of
    // length 0 at the index just after it.
    const Case cases[] = {
        {"", ""},
        {"plain", "[0,5]"},
        {"<b>bold</b> text", "[0,16]"},  // markup no processor answers stays in one segment
        {"a<type=20>bcd</>e", "[0,1][10,3 type=20][16,1]"},
        {"ab<delay=2/>cd", "[0,2][12,0 delay=2][12,2]"},
        {"<type=10>a<erase=5,5>b</>c</>", "[9,1 type=10][21,1 erase=5,5 type=10][25,1 type=10]"},
        {"</>abc", "[0,6]"},                    // a closing tag with nothing open stays
        {"<type=20=5>abc</>", "[11,3 type=20]"},  // only the piece between the first two "="
        {"<type>open to the end", "[6,15 type=]"},
        {"<>x", "[0,3]"},  // an empty tag is plain text
    };
    for (const Case& c : cases) {
        display->ShowText(c.content);
        EXPECT_EQ(Describe(), c.segments) << c.content;
    }
}

TEST_F(Display, EmptyContentEndsInsideShowText) {
    bool called = false;
    display->ShowText("", [&] { called = true; });
    // No frame is stepped here, so the callback has to run before ShowText returns.
    EXPECT_TRUE(called);
    EXPECT_EQ(label->Text(), "");
    label->SetText("");
    EXPECT_FLOAT_EQ(display->PreferedHeight(), label->PreferredHeight());
}

TEST_F(Display, WithoutADefaultProcessorUntaggedTextShowsAtOnce) {
    display->ShowText("<b>Hello</b> there");
    EXPECT_EQ(label->Text(), "<b>Hello</b> there");
    EXPECT_EQ(Visible(), "Hello there");
}

TEST_F(Display, HouseExampleTypesPausesAndTypesSlowly) {
    display->defaultProcessor = type;
    display->ShowText("Hello<delay=0.5/> <type=10>slowly</>");
    // "Hello" at 40 characters per second: a character every 1.5 frames; the limit shown in a frame is
    // the count reached by the frame before.
    h.Step(6);
    // After six frames the limit is the count from the fifth: 5 / 1.5 = 3.33, so three characters
    // show.
    EXPECT_EQ(Visible(), "Hel");
    int frames = RunUntilDone();
    EXPECT_EQ(Visible(), "Hello slowly");
    EXPECT_EQ(label->Text(), "Hello slowly");
    // 5 characters at 40/s, 0.5 s pause, 1 at 40/s, 6 at 10/s: about 0.125 + 0.5 + 0.025 + 0.6 s.
    EXPECT_NEAR((6 + frames) / 60.0, 1.25, 0.1);
}

TEST_F(Display, DelayedSecondTextStartsTwoSecondsAfterTheFirstEnds) {
    display->defaultProcessor = type;
    display->ShowText("ab<delay=2/>cd");
    // Two characters take 3 frames and the label follows one frame later, so the fourth frame is
    // the first to show both.
    h.Step(4);
    EXPECT_EQ(Visible(), "ab");
    h.StepFor(1.9);
    EXPECT_EQ(Visible(), "ab");
    h.StepFor(0.2);
    EXPECT_NE(Visible(), "ab");
    RunUntilDone();
    EXPECT_EQ(Visible(), "abcd");
}

TEST_F(Display, ErasedTextIsTypedThenRemoved) {
    display->ShowText("<type=10>a<erase=10,10>b</>c</>");
    bool sawB = false;
    // 'b' is visible only for a while, so each frame has to be looked at; the end state alone
    // could not tell typed and erased from never shown.
    while (display->IsRevealing()) {
        h.Step();
        sawB = sawB || Visible().find('b') != std::string::npos;
    }
    EXPECT_TRUE(sawB);
    // The erased part is gone from the label's text itself, not merely hidden.
    EXPECT_EQ(label->Text(), "ac");
    EXPECT_EQ(Visible(), "ac");
}

TEST_F(Display, SecondShowTextCutsTheFirstShort) {
    display->defaultProcessor = type;
    bool firstDone = false, secondDone = false;
    display->ShowText("a long first line", [&] { firstDone = true; });
    h.Step(10);
    display->ShowText("next", [&] { secondDone = true; });
    // The new reveal starts from nothing at once, before another frame runs.
    EXPECT_EQ(Visible(), "");
    RunUntilDone();
    // The callback of a reveal that was cut short is dropped, not run late.
    EXPECT_FALSE(firstDone);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(label->Text(), "next");
    display->HideText();
    EXPECT_EQ(label->Text(), "");
    EXPECT_EQ(display->originalContent(), "");
}

TEST_F(Display, PlayerNameIsSubstitutedOnlyForALoggedInPlayer) {
    display->ShowText("Hi <myname>!");
    EXPECT_EQ(label->Text(), "Hi <myname>!");  // no login: an ordinary tag, kept as text
    EXPECT_EQ(display->originalContent(), "Hi <myname>!");

    PlayerAccount::Instance()->ApplyAccountReply(nlohmann::json{{"user_id", "u1"}});
    display->ShowText("Hi <myname>!");
    // After login the tag is replaced even when no name is stored, which leaves an empty string in
    // its place.
    EXPECT_EQ(label->Text(), "Hi !");
    PlayerAccount::Instance()->MergeKeyValue("PLAYERNAME", "<b>Ann</b><delay=1/>");
    display->ShowText("Hi <myname>!");
    // The name goes in before the tags are read. "Hi <b>Ann</b>" is 13 characters and the delay
    // tag takes 10 more, so the pause and the "!" both sit at index 23.
    EXPECT_EQ(Describe(), "[0,13][23,0 delay=1][23,1]");  // the name's tags act as tags
    RunUntilDone();
    EXPECT_EQ(Visible(), "Hi Ann!");
}

TEST_F(Display, BadTagsAndSpeedsNeverStopTheText) {
    LogCapture log;
    display->ShowText("a<b<c>d");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Syntax Error"));
    display->ShowText("unclosed <type=5 tag");
    // The count includes the error from the first text, so each malformed text logged one.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_EQ(label->Text(), "unclosed <type=5 tag");
    struct Case {
        const char* content;
        const char* shown;
    };
    const Case cases[] = {
        {"<type=fast>abc</>", "abc"},      // not a number: the default speed
        {"<type=0>abc</>", "abc"},         // a speed that never ends shows at once
        {"<type=-3>abc</>", "abc"},
        {"<erase=0,0>gone</>left", "left"},
        {"<delay=soon/>x", "x"},
    };
    for (const Case& c : cases) {
        display->ShowText(c.content);
        // The limit of 2000 frames is about 33 seconds, far more than these short texts need, so
        // reaching it means the reveal is stuck.
        int frames = RunUntilDone(2000);
        EXPECT_LT(frames, 2000) << c.content;
        EXPECT_EQ(Visible(), c.shown) << c.content;
    }
}
