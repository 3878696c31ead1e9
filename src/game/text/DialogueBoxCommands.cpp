/*
 * Turns the script's dialogue commands into calls on the box manager. The commands that show
 * something pack their fields, in a fixed order, into a DialogueContents and pass it to
 * DialogueBoxManager under their box's kind; the hide command clears both the manager's active box
 * and the message thread. All but the instant message go through runAfterDelay, which acts at once
 * or from a task on the host. Contents are built before any wait, so a delayed line keeps the
 * values of that moment, while the manager is looked up only when the action runs.
 */
#include "game/text/DialogueBoxCommands.h"

#include "engine/AssetFolders.h"
#include "game/stage/VNCharacterManager.h"
#include "game/story/CommandRegistry.h"
#include "game/story/ScriptLint.h"
#include "game/text/AsideDialogueBox.h"
#include "game/text/ChatDialogueBox.h"
#include "game/text/DialogueBoxManager.h"
#include "game/text/DimmedDialogueBox.h"
#include "game/text/IMDialogueBox.h"
#include "game/text/MarkupCheck.h"

// The parameters are taken by value because a coroutine keeps its own copies of them across the
// wait; references would dangle once runAfterDelay returned. Being static, it does not touch the
// command, so whatever the action needs must be captured in it.
engine::Task DelayedBoxCommand::doAfterDelay(float seconds, std::function<void()> action) {
    co_await engine::Seconds(seconds);
    action();
}

// Defined here and not in the header, so only commands in this source file can use it. The action
// must be copyable, because the delayed path stores it in a std::function.
template <class Action>
void DelayedBoxCommand::runAfterDelay(engine::Component& host, Action action) {
    // A zero or negative delay acts before Execute returns, with no task in between.
    if (delay <= 0) {
        action();
        return;
    }
    // The show belongs to the host: a later row does not cancel it, the end of the scene does.
    (void)host.StartTask(doAfterDelay(delay, std::move(action)));
}

namespace {

// Built entry by entry, texts made in place: brace lists and converted temporaries of variants trip a
// false uninitialised-use warning in GCC 12.
template <class Value>
void addContent(DialogueContents& contents, Value&& value) {
    // A variant does not convert implicitly from a string_view, so text is copied into a
    // std::string in place. The copy also lets the contents outlive the view held by the command.
    // Other values, such as a bool or a colour, keep their own type.
    if constexpr (std::is_convertible_v<Value, std::string_view>)
        contents.emplace_back(std::in_place_type<std::string>, std::string_view(value));
    else
        contents.emplace_back(std::forward<Value>(value));
}

// The comma fold runs from left to right, so the argument order becomes the index order that
// ContentText and the other readers rely on.
template <class... Values>
DialogueContents contentsOf(Values&&... values) {
    DialogueContents contents;
    contents.reserve(sizeof...(values));
    (addContent(contents, std::forward<Values>(values)), ...);
    return contents;
}

template <class Box>
void show(const DialogueContents& contents) {
    // Without a manager the line is dropped silently.
    if (auto* manager = DialogueBoxManager::Instance())
        manager->ShowDialogueText<Box>(contents);
}

}  // namespace

void ChatDialogueBoxCommand::Execute(engine::Component& host) {
    // The message is entry 0, the title entry 1 and the colour entry 2. The speaker check below
    // reads entry 1 of the active contents, so the two must change together.
    DialogueContents contents = contentsOf(message, title, bgColor);
    // The speaker bounces at once, even when the line itself waits.
    if (characterID > 0) {
        auto* characters = VNCharacterManager::Instance();
        auto* boxes = DialogueBoxManager::Instance();
        // A figure alone on the stage does not bounce.
        if (characters && boxes && characters->NumberOfOnScreenCharacter() > 1) {
            DialogueBox* active = boxes->ActiveBox();
            // The speaker counts as new unless the chat box is active and its current title equals
            // this one: two lines in a row titled "A" bounce once, while an aside between them
            // makes the second bounce too. With a delay, the comparison is still with the line on
            // screen now.
            bool newSpeaker = !active || active->Kind() != DialogueBox::KindOf<ChatDialogueBox>() ||
                              !boxes->ActiveContent() || title != ContentText(*boxes->ActiveContent(), 1);
            if (newSpeaker)
                characters->DialogBounce(std::string(title));
        }
    }
    runAfterDelay(host, [contents] { show<ChatDialogueBox>(contents); });
}

void AsideDialogueBoxCommand::Execute(engine::Component& host) {
    DialogueContents contents = contentsOf(message);
    runAfterDelay(host, [contents] { show<AsideDialogueBox>(contents); });
}

void DimmedDialogueBoxCommand::Execute(engine::Component& host) {
    DialogueContents contents = contentsOf(message);
    runAfterDelay(host, [contents] { show<DimmedDialogueBox>(contents); });
}

// Shows the message directly, without runAfterDelay, since this command derives from
// DelayableCommand and not from DelayedBoxCommand.
void IMDialogueBoxCommand::DelayableExecute(engine::Component&) {
    DialogueContents contents = contentsOf(message, left, bgColor);
    // An icon whose picture fails the check is sent as none. Either way entry 3 is filled, after
    // the message, the side and the colour.
    if (icon && engine::AssetFolders::CheckPicture(icon->name))
        contents.push_back(*icon);
    else
        contents.emplace_back(std::in_place_type<std::monostate>);
    show<IMDialogueBox>(contents);
}

void HideDialogueCommand::Execute(engine::Component& host) {
    runAfterDelay(host, [] {
        if (auto* manager = DialogueBoxManager::Instance())
            manager->HideDialogueText();
        // IMDialogueBox ignores HideText, so hiding through the manager would leave its bubbles on
        // screen; the thread has to be cleared separately, even when another kind is active.
        if (IMDialogueBox* im = IMDialogueBox::instance.Get())
            im->ClearMessages();
    });
}

bool FieldType<std::optional<Picture>>::Read(JsonValue v, std::optional<Picture>& out, ReadContext& ctx) {
    // Cleared first, so null, an empty name and a refused value all leave no picture behind from
    // an earlier read.
    out.reset();
    if (v.IsNull())
        return true;
    std::string_view name;
    if (!v.GetString(name))
        return ctx.Refuse("must be a picture name or null");
    if (!name.empty())
        out = Picture{std::string(name)};
    return true;
}

REGISTER_COMMAND(ChatDialogueBoxCommand, "Shows a line of speech with the speaker's name in the chat box.",
                 Field("title", &ChatDialogueBoxCommand::title, "the speaker's name"),
                 Field("message", &ChatDialogueBoxCommand::message, "the line, with text tags"),
                 Field("delay", &ChatDialogueBoxCommand::delay, "seconds after the row starts"),
                 Field("bgColor", &ChatDialogueBoxCommand::bgColor, "the colour of the name plate"),
                 Field("characterID", &ChatDialogueBoxCommand::characterID,
                       "above 0 for a line spoken by a figure on the stage, which bounces"));
REGISTER_COMMAND(AsideDialogueBoxCommand, "Shows a line of narration in the aside box.",
                 Field("message", &AsideDialogueBoxCommand::message, "the line, with text tags"),
                 Field("delay", &AsideDialogueBoxCommand::delay, "seconds after the row starts"));
REGISTER_COMMAND(DimmedDialogueBoxCommand, "Shows a line over the dimmed screen.",
                 Field("message", &DimmedDialogueBoxCommand::message, "the line, with text tags"),
                 Field("delay", &DimmedDialogueBoxCommand::delay, "seconds after the row starts"));
REGISTER_COMMAND(IMDialogueBoxCommand, "Adds a message bubble to the instant-message thread.",
                 Field("left", &IMDialogueBoxCommand::left,
                       "a message from the other party, shown on the left"),
                 Field("message", &IMDialogueBoxCommand::message, "the message, with text tags"),
                 Field("icon", &IMDialogueBoxCommand::icon, "the sender's portrait; null for none"),
                 Field("bgColor", &IMDialogueBoxCommand::bgColor, "the colour of the bubble"),
                 Field("delay", &IMDialogueBoxCommand::delay, "seconds after the row starts"));
REGISTER_COMMAND(HideDialogueCommand, "Hides the dialogue boxes and clears the message thread.",
                 Field("delay", &HideDialogueCommand::delay, "seconds after the row starts"));

// The speaker's name is checked as well as the line, each under its own field name so that a
// warning points to the right one.
REGISTER_LINT(ChatDialogueBoxCommand, [](const ChatDialogueBoxCommand& command, LintContext& lint) {
    LintMarkup(lint, command.title, "title");
    LintMarkup(lint, command.message, "message");
});
REGISTER_LINT(AsideDialogueBoxCommand, [](const AsideDialogueBoxCommand& command, LintContext& lint) {
    LintMarkup(lint, command.message, "message");
});
REGISTER_LINT(DimmedDialogueBoxCommand, [](const DimmedDialogueBoxCommand& command, LintContext& lint) {
    LintMarkup(lint, command.message, "message");
});
REGISTER_LINT(IMDialogueBoxCommand, [](const IMDialogueBoxCommand& command, LintContext& lint) {
    lint.RequireAsset(AssetKind::Picture, command.icon ? command.icon->name : "", "icon");
    LintMarkup(lint, command.message, "message");
});
