/*
 * Drives text fields through queued pointer, text and key input and watches the two events they
 * raise. A click or a call to Focus gives a field the focus, after which typed text and keys go to
 * it. Enter, Escape or a press elsewhere ends the edit and reports the final text, while switching
 * the field off drops the focus silently. The fixture's listeners collect each change and each
 * ended edit, so a test can compare whole sequences.
 */
#include "engine/ui/InputField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/UITestScene.h"

namespace engine::testing {
namespace {

class UIInputFieldTest : public UITestScene {
protected:
    // The initializer uses canvas, which is ready because the base class is constructed first.
    InputField* field = MakeField("Field", {100, 100, 600, 80});
    std::vector<std::string> changes;
    std::vector<std::string> endEdits;

    void SetUp() override {
        field->onValueChanged.Add([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.Add([this](const std::string& t) { endEdits.push_back(t); });
    }

    InputField* MakeField(std::string name, Rect rect) {
        GameObject* object = CreateUIObjectAt(eng, std::move(name), canvas, rect);
        // The image gives the pointer something to hit; the field on the same object then receives
        // the press.
        object->AddComponent<Image>();
        return object->AddComponent<InputField>();
    }

    // Each call runs one frame, so one call with text that is accepted gives one entry in changes.
    void Type(std::string text) {
        input.QueueText(std::move(text));
        harness.Step();
    }
    void Press(Key key) {
        input.QueueKey(key);
        harness.Step();
    }
    using Strings = std::vector<std::string>;
};

TEST_F(UIInputFieldTest, TypingGoesToTheFieldOnlyWhileItHasTheFocus) {
    field->placeholder = "Your name";
    EXPECT_TRUE(field->ShowsPlaceholder());
    Type("ignored");
    EXPECT_EQ(field->Text(), "");

    Click({200, 140});
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(input.Focused(), field);
    Type("Ann");
    Type("a\n\t!");  // one line: control characters are dropped
    EXPECT_FALSE(field->ShowsPlaceholder());
    Press(Key::Backspace);
    EXPECT_EQ(field->Text(), "Anna");
    EXPECT_EQ(changes, (Strings{"Ann", "Anna!", "Anna"}));

    Press(Key::Enter);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(input.Focused(), nullptr);
    EXPECT_EQ(endEdits, (Strings{"Anna"}));
    // With the focus gone, neither text nor keys reach the field.
    Type("more");
    Press(Key::Backspace);
    EXPECT_EQ(field->Text(), "Anna");
}

TEST_F(UIInputFieldTest, BackspaceAndTheLimitCountCharactersNotBytes) {
    field->characterLimit = 4;
    field->Focus();
    // Two characters but five bytes in UTF-8, so a limit of 4 counted in bytes would already cut
    // it.
    Type("é日");
    Type("本語x");  // the limit cuts the x
    EXPECT_EQ(field->Text(), "é日本語");
    Press(Key::Backspace);
    EXPECT_EQ(field->Text(), "é日本");
    // Three characters are left for four presses, and the extra press must not add another change.
    for (int i = 0; i < 4; ++i)
        Press(Key::Backspace);  // the last one on empty text does nothing
    EXPECT_TRUE(field->ShowsPlaceholder());
    EXPECT_EQ(changes, (Strings{"é日", "é日本語", "é日本", "é日", "é", ""}));

    // Setting the text cuts it to the limit as well.
    field->SetText("abcdef");
    EXPECT_EQ(field->Text(), "abcd");
    // A limit of 0 means no limit, so all six characters stay.
    field->characterLimit = 0;
    field->SetTextWithoutNotify("abcdef");
    EXPECT_EQ(field->Text(), "abcdef");
    // The silent setter raised no event, so the last change is still the one from SetText.
    EXPECT_EQ(changes.back(), "abcd");
}

TEST_F(UIInputFieldTest, PressingElsewhereEndsTheEditAndAnotherFieldTakesTheFocus) {
    InputField* second = MakeField("Second", {100, 300, 600, 80});
    std::vector<std::string> secondEnds;
    second->onEndEdit.Add([&](const std::string& t) { secondEnds.push_back(t); });

    Click({200, 140});
    Type("one");
    // One press does both jobs: it ends the first field's edit and focuses the second.
    Click({200, 340});
    EXPECT_EQ(endEdits, (Strings{"one"}));
    EXPECT_TRUE(second->IsFocused());
    Type("two");
    EXPECT_EQ(second->Text(), "two");
    EXPECT_EQ(field->Text(), "one");

    // Empty canvas counts as elsewhere too; pressing the focused field again changes nothing.
    Click({340, 340});
    Click({1500, 900});
    EXPECT_EQ(secondEnds, (Strings{"two"}));
    EXPECT_EQ(input.Focused(), nullptr);
}

TEST_F(UIInputFieldTest, EscapeRestoresTheTextFromWhenTheFocusCame) {
    field->SetText("keep");
    changes.clear();
    Click({200, 140});
    // Typing appends to the existing text. Escape then restores "keep", which counts as a change,
    // and the edit ends with the restored text.
    Type(" this?");
    Press(Key::Escape);
    EXPECT_EQ(field->Text(), "keep");
    EXPECT_EQ(changes, (Strings{"keep this?", "keep"}));
    EXPECT_EQ(endEdits, (Strings{"keep"}));
}

TEST_F(UIInputFieldTest, AFieldThatCannotBeUsedDoesNotKeepTheFocus) {
    field->interactable = false;
    Click({200, 140});
    EXPECT_FALSE(field->IsFocused());

    // Switching a focused field off drops the focus without ending the edit.
    field->interactable = true;
    Click({200, 140});
    Type("x");
    field->gameObject()->SetActive(false);
    EXPECT_EQ(input.Focused(), nullptr);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(endEdits.empty());

    // A destroyed field's focus simply goes away.
    InputField* second = MakeField("Second", {100, 300, 600, 80});
    second->Focus();
    eng.Destroy(second->gameObject());
    // The step carries out the queued destruction. The text and key that follow must find no
    // focused field instead of a pointer to the destroyed one.
    harness.Step();
    Type("after");
    Press(Key::Enter);
    EXPECT_EQ(input.Focused(), nullptr);
}

}  // namespace
}  // namespace engine::testing
