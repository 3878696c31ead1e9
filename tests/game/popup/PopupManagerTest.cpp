/*
 * Exercises the popup manager from request to close: a request shows a popup at once if none is
 * active and queues it otherwise, a press runs the matching callback, and the fade-out ends with
 * the next queued popup coming up. Default popups are copies of the fixture's templates and are
 * destroyed after closing, while popups placed in a scene are kept and reused. Presses count only
 * after the fade-in, so the tests step frames before pressing. Misuse and a missing manager are
 * covered as well.
 */
#include "game/popup/PopupManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/popup/PopupFixture.h"

namespace {

using PopupManagerTest = PopupFixture;

// Builds parameters whose callback records the title, so the order of presses can be compared. The
// title is captured by value, but the vector only by pointer: it must outlive the press. With a
// null vector the callback does nothing.
AlertPopup::parameter alert(const std::string& title, std::vector<std::string>* pressed = nullptr) {
    return {title, "content of " + title, "Okay", [pressed, title] {
                if (pressed)
                    pressed->push_back(title);
            }};
}

TEST_F(PopupManagerTest, AlertsRequestedInOneFrameShowOneAfterAnotherEachAfterTheLastFadedOut) {
    std::vector<std::string> pressed;
    std::vector<std::string> shown;
    manager->PopupShown.Add([&](Popup& popup) { shown.push_back(popup.Title()); });
    for (const char* title : {"first", "second", "third"})
        AlertPopup::ShowDefault(alert(title, &pressed));
    // No frame has run yet: the first request is shown inside ShowDefault itself, and the other
    // two wait in the queue.
    EXPECT_EQ(shown, std::vector<std::string>{"first"});
    EXPECT_EQ(manager->QueuedCount(), 2u);

    auto* first = dynamic_cast<AlertPopup*>(manager->ActivePopup());
    ASSERT_NE(first, nullptr);
    // A copy of the template under the manager, with the parameters on its labels.
    EXPECT_EQ(first->gameObject()->Parent(), manager->gameObject());
    EXPECT_EQ(text(first->titleLabel), "first");
    EXPECT_EQ(text(first->contentLabel), "content of first");
    EXPECT_EQ(text(first->buttonLabel), "Okay");
    EXPECT_TRUE(first->IsOpen);
    EXPECT_FALSE(first->CanBePressed());
    EXPECT_TRUE(first->fadeGroup->blocksInput);
    // A press during the fade-in is refused and must not run the callback; the later check that
    // "first" was recorded exactly once would catch it.
    EXPECT_FALSE(first->Press("Okay"));

    // Pressable once the 0.1 s fade-in is over.
    harness.Step(5);
    // At 60 frames a second, 0.1 s is 6 frames: after 5 frames (0.083 s) the popup is still
    // fading, and the sixth completes it.
    EXPECT_FALSE(first->CanBePressed());
    harness.Step();
    EXPECT_TRUE(first->CanBePressed());
    EXPECT_FLOAT_EQ(first->fadeGroup->alpha, 1);

    // The callback runs at the press, while the popup is still up; the next one waits for the fade-out.
    EXPECT_FALSE(first->Press("Cancel"));
    ASSERT_TRUE(first->Press("Okay"));
    EXPECT_EQ(pressed, std::vector<std::string>{"first"});
    EXPECT_EQ(manager->ActivePopup(), first);
    // The fade-out also takes 0.1 s, or 6 frames. The second popup is announced in the same frame
    // that closes the first, with no gap between them.
    EXPECT_EQ(framesUntilClosed(first), 6);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    harness.Step();
    EXPECT_EQ(manager->gameObject()->ChildCount(), 1u) << "the first copy is destroyed";

    ASSERT_TRUE(stepUntilPressable());
    manager->ActivePopup()->PressConfirm();
    harness.Step(6);
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second", "third"}));
    ASSERT_TRUE(stepUntilPressable());
    manager->ActivePopup()->PressConfirm();
    // Six frames cover the fade-out, and the seventh lets the last copy disappear from under the
    // manager before the children are counted.
    harness.Step(7);
    EXPECT_EQ(manager->ActivePopup(), nullptr);
    EXPECT_EQ(pressed, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(manager->gameObject()->ChildCount(), 0u);
}

TEST_F(PopupManagerTest, ClearingTheQueueKeepsTheShowingPopupAndDropsTheWaitingOnes) {
    for (const char* title : {"showing", "waiting", "also waiting"})
        AlertPopup::ShowDefault(alert(title));
    manager->ClearAllQueuedPopup();
    EXPECT_EQ(manager->QueuedCount(), 0u);
    ASSERT_TRUE(stepUntilPressable());
    EXPECT_EQ(manager->ActivePopup()->Title(), "showing");
    std::vector<std::string> closedWith;
    manager->PopupClosed.Add([&](Popup&, const std::string& button) { closedWith.push_back(button); });
    manager->ActivePopup()->PressConfirm();
    harness.Step(30);
    // Thirty frames are half a second, far more than the fade-out needs, so a waiting popup that
    // had survived the clearing would be active by now.
    EXPECT_EQ(manager->ActivePopup(), nullptr);
    EXPECT_EQ(closedWith, std::vector<std::string>{"Okay"});
}

TEST_F(PopupManagerTest, ModalRunsOnlyTheAnsweredCallbackAndSkipsAMissingOne) {
    std::vector<std::string> ran;
    ModalPopup::ShowDefault({"Leave?", "Progress is saved.", "Yes", "No", [&] { ran.push_back("yes"); },
                             [&] { ran.push_back("no"); }});
    auto* modal = dynamic_cast<ModalPopup*>(manager->ActivePopup());
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->Buttons(), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(text(modal->negativeButtonLabel), "No");
    // The modal fades in over 0.3 s.
    harness.Step(17);
    // 17 frames are 0.283 s, just short of the 0.3 s fade; the eighteenth frame reaches it.
    EXPECT_FALSE(modal->CanBePressed());
    harness.Step();
    EXPECT_TRUE(modal->CanBePressed());
    ASSERT_TRUE(modal->Press("No"));
    EXPECT_EQ(ran, std::vector<std::string>{"no"});
    EXPECT_EQ(modal->PressedButton(), "No");
    // Lets the first modal close completely, so that the next request is shown at once and not
    // queued behind it.
    harness.Step(30);

    engine::LogCapture log;
    ModalPopup::ShowDefault(
        {"", "Nothing happens on no.", "Yes", "No", [&] { ran.push_back("yes"); }, nullptr});
    ASSERT_TRUE(stepUntilPressable());
    manager->ActivePopup()->Press("No");
    harness.Step(30);
    // The list still holds only the "no" of the first modal: the null callback was skipped, and
    // the popup closed normally all the same.
    EXPECT_EQ(ran, std::vector<std::string>{"no"});
    EXPECT_EQ(manager->ActivePopup(), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(PopupManagerTest, PromptPassesTheFieldTextAndNeverItsPlaceholder) {
    std::vector<std::string> entered;
    auto record = [&](const std::string& name) { entered.push_back(name); };
    PromptPopup::ShowDefault({"", "", "Name", "Confirm", record});
    auto* prompt = dynamic_cast<PromptPopup*>(manager->ActivePopup());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->inputField->placeholder, "Name");
    EXPECT_EQ(prompt->inputField->Text(), "");
    ASSERT_TRUE(stepUntilPressable());
    prompt->Press("Confirm");
    harness.Step(10);

    PromptPopup::ShowDefault({"", "", "Name", "Confirm", record});
    ASSERT_TRUE(stepUntilPressable());
    // The second request shows a new copy of the template, so the pointer from the first round no
    // longer applies and the active popup is fetched again.
    prompt = dynamic_cast<PromptPopup*>(manager->ActivePopup());
    prompt->inputField->SetText("Robin");
    prompt->PressConfirm();
    // The first prompt was confirmed with an untouched field, so its entry is empty and not the
    // placeholder "Name".
    EXPECT_EQ(entered, (std::vector<std::string>{"", "Robin"}));
}

TEST_F(PopupManagerTest, ScenePopupsAreReusedAndCancelRunsOnlyTheCancelCallback) {
    ModalPopupWithCancel* rate = scenePopupWithCancel();
    std::vector<std::string> ran;
    // The three button texts come first, then the three callbacks in the same order: positive,
    // negative, cancel.
    ModalPopupWithCancel::parameter param{"Rate us",
                                          "Enjoying the story?",
                                          "Rate",
                                          "No",
                                          "Later",
                                          [&] { ran.push_back("rate"); },
                                          [&] { ran.push_back("no"); },
                                          [&] { ran.push_back("later"); }};
    manager->ShowPopup(rate, param);
    EXPECT_EQ(manager->ActivePopup(), rate);
    EXPECT_EQ(text(rate->cancelButtonLabel), "Later");
    ASSERT_TRUE(stepUntilPressable());
    EXPECT_TRUE(rate->PressCancel());
    harness.Step(30);
    EXPECT_EQ(ran, std::vector<std::string>{"later"});
    EXPECT_FALSE(rate->IsOpen);
    EXPECT_FLOAT_EQ(rate->fadeGroup->alpha, 0);
    // A reused popup stays in the scene after closing. If it went on blocking input while
    // transparent, it would swallow input without being seen.
    EXPECT_FALSE(rate->fadeGroup->blocksInput);

    // The same object shows again with its new answers.
    manager->ShowPopup(rate, param);
    EXPECT_EQ(manager->ActivePopup(), rate);
    ASSERT_TRUE(stepUntilPressable());
    ASSERT_TRUE(rate->Press("Rate"));
    harness.Step(30);
    EXPECT_EQ(ran, (std::vector<std::string>{"later", "rate"}));
    // A handle reads as null once its object is destroyed, so this shows that closing spared the
    // scene popup, unlike the template copies.
    EXPECT_NE(engine::Handle<Popup>(rate), nullptr);
}

TEST_F(PopupManagerTest, MisuseIsHarmless) {
    engine::LogCapture log;
    // No default popup for this kind: ignored.
    manager->ShowPopup(typeid(ModalPopupWithCancel), ModalPopupWithCancel::parameter{});
    EXPECT_EQ(manager->ActivePopup(), nullptr);

    // Called with nothing active, which must end in a logged error and not in a null access.
    manager->onActivePopupClose();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "ActivePopup is null already!"));

    // Parameters of another kind leave the popup blank and say so.
    ModalPopup::parameter modalParameters;
    modalParameters.titleText = "title";
    manager->ShowPopup(typeid(AlertPopup), modalParameters);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "AlertPopup was given parameters of another popup kind"));
    // The mismatched popup still becomes the active one; only its contents are missing.
    EXPECT_NE(manager->ActivePopup(), nullptr);

    // A second manager destroys itself and the first stays the one in use.
    engine::GameObject* other = engine::CreateCanvas(eng, "OtherPopups");
    other->AddComponent<PopupManager>();
    harness.Step();
    EXPECT_EQ(PopupManager::Instance(), manager);
    // The whole object of the second manager is gone, canvas included, and not just the component.
    EXPECT_EQ(eng.FindObject("OtherPopups"), nullptr);
    // The manager survives scene changes.
    eng.ReplaceScenes("Next");
    harness.Step();
    EXPECT_EQ(PopupManager::Instance(), manager);
}

TEST(PopupWithoutManager, ShowDefaultShowsNothingAndRunsNoCallback) {
    engine::Harness harness;
    bool ran = false;
    AlertPopup::ShowDefault({"t", "c", "Okay", [&] { ran = true; }});
    // Half a second of frames gives a delayed popup or callback time to appear before its absence
    // is checked.
    harness.Step(30);
    EXPECT_EQ(PopupManager::Instance(), nullptr);
    EXPECT_FALSE(ran);
}

}  // namespace
