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

engine::Task DelayedBoxCommand::doAfterDelay(float seconds, std::function<void()> action) {
    co_await engine::Seconds(seconds);
    action();
}

template <class Action>
void DelayedBoxCommand::runAfterDelay(engine::Component& host, Action action) {
    if (delay <= 0) {
        action();
        return;
    }
    // The show belongs to the host: a later row does not cancel it, the end of the scene does.
    (void)host.StartTask(doAfterDelay(delay, std::move(action)));
}

namespace {

// Built entry by entry: brace lists of variants trip a false uninitialised-use warning in GCC 12.
template <class... Values>
DialogueContents contentsOf(Values&&... values) {
    DialogueContents contents;
    contents.reserve(sizeof...(values));
    (contents.emplace_back(std::forward<Values>(values)), ...);
    return contents;
}

template <class Box>
void show(const DialogueContents& contents) {
    if (auto* manager = DialogueBoxManager::Instance())
        manager->ShowDialogueText<Box>(contents);
}

}  // namespace

void ChatDialogueBoxCommand::Execute(engine::Component& host) {
    DialogueContents contents = contentsOf(message, title, bgColor);
    // The speaker bounces at once, even when the line itself waits.
    if (characterID > 0) {
        auto* characters = VNCharacterManager::Instance();
        auto* boxes = DialogueBoxManager::Instance();
        if (characters && boxes && characters->NumberOfOnScreenCharacter() > 1) {
            DialogueBox* active = boxes->ActiveBox();
            bool newSpeaker = !active || active->Kind() != DialogueBox::KindOf<ChatDialogueBox>() ||
                              !boxes->ActiveContent() || title != ContentText(*boxes->ActiveContent(), 1);
            if (newSpeaker)
                characters->DialogBounce(title);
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

void IMDialogueBoxCommand::DelayableExecute(engine::Component&) {
    DialogueContents contents = contentsOf(message, left, bgColor);
    if (icon && engine::AssetFolders::CheckPicture(icon->name))
        contents.push_back(*icon);
    else
        contents.push_back(std::monostate{});
    show<IMDialogueBox>(contents);
}

void HideDialogueCommand::Execute(engine::Component& host) {
    runAfterDelay(host, [] {
        if (auto* manager = DialogueBoxManager::Instance())
            manager->HideDialogueText();
        if (IMDialogueBox* im = IMDialogueBox::instance.Get())
            im->ClearMessages();
    });
}

// A picture is its asset name; null or "" is none.
bool ReadValue(JsonValue& v, std::optional<Picture>& out, FieldContext& ctx) {
    simdjson::ondemand::json_type type;
    if (v.type().get(type) == simdjson::SUCCESS && type == simdjson::ondemand::json_type::null) {
        out.reset();
        return true;
    }
    std::string name;
    if (!ReadValue(v, name, ctx)) {
        ctx.error = "must be a picture name or null";
        return false;
    }
    out = name.empty() ? std::nullopt : std::optional<Picture>(Picture{name});
    return true;
}

REGISTER_COMMAND(ChatDialogueBoxCommand, Field("title", &ChatDialogueBoxCommand::title),
                 Field("message", &ChatDialogueBoxCommand::message),
                 Field("delay", &ChatDialogueBoxCommand::delay),
                 Field("bgColor", &ChatDialogueBoxCommand::bgColor),
                 Field("characterID", &ChatDialogueBoxCommand::characterID));
REGISTER_COMMAND(AsideDialogueBoxCommand, Field("message", &AsideDialogueBoxCommand::message),
                 Field("delay", &AsideDialogueBoxCommand::delay));
REGISTER_COMMAND(DimmedDialogueBoxCommand, Field("message", &DimmedDialogueBoxCommand::message),
                 Field("delay", &DimmedDialogueBoxCommand::delay));
REGISTER_COMMAND(IMDialogueBoxCommand, Field("left", &IMDialogueBoxCommand::left),
                 Field("message", &IMDialogueBoxCommand::message), Field("icon", &IMDialogueBoxCommand::icon),
                 Field("bgColor", &IMDialogueBoxCommand::bgColor),
                 Field("delay", &IMDialogueBoxCommand::delay));
REGISTER_COMMAND(HideDialogueCommand, Field("delay", &HideDialogueCommand::delay));

REGISTER_LINT(IMDialogueBoxCommand, [](const IMDialogueBoxCommand& command, LintContext& lint) {
    lint.RequireAsset(AssetKind::Picture, command.icon ? command.icon->name : "");
});
