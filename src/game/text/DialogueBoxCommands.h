#pragma once
// The script commands that put text on the story screen: a chat line, an aside line, a dimmed line, an
// instant message, and hiding all dialogue. None of them ends its row, and none shows or hides anything
// when rows are skipped.

#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Task.h"
#include "game/story/Command.h"
#include "game/story/CommandRegistry.h"
#include "game/text/DialogueContents.h"

// Shows its contents in a box kind at once, or in a task on the host after `delay` seconds.
class DelayedBoxCommand : public Command {
public:
    float delay = 0;

protected:
    template <class Action>
    void runAfterDelay(engine::Component& host, Action action);

private:
    static engine::Task doAfterDelay(float seconds, std::function<void()> action);
};

class ChatDialogueBoxCommand : public DelayedBoxCommand {
public:
    std::string_view title;
    std::string_view message;
    engine::Color bgColor{126 / 255.0f, 235 / 255.0f, 249 / 255.0f, 1};
    int characterID = -1;

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "ChatDialogueBoxCommand"; }
};

class AsideDialogueBoxCommand : public DelayedBoxCommand {
public:
    std::string_view message;
    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "AsideDialogueBoxCommand"; }
};

class DimmedDialogueBoxCommand : public DelayedBoxCommand {
public:
    std::string_view message;
    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "DimmedDialogueBoxCommand"; }
};

class IMDialogueBoxCommand : public DelayableCommand {
public:
    bool left = false;
    std::string_view message;
    std::optional<Picture> icon;
    engine::Color bgColor = engine::Color::White();

    void DelayableExecute(engine::Component& host) override;
    const char* TypeName() const override { return "IMDialogueBoxCommand"; }
};

// A picture named in a script: its asset name, or null or "" for none.
template <>
struct FieldType<std::optional<Picture>> {
    static bool Read(JsonValue v, std::optional<Picture>& out, ReadContext& ctx);
    static std::string Doc() { return "picture name, or null for none"; }
    static std::string Schema() { return R"({"type": ["string", "null"]})"; }
    static std::string Json(const std::optional<Picture>& picture) {
        return picture ? engine::QuoteJson(picture->name) : "null";
    }
};

class HideDialogueCommand : public DelayedBoxCommand {
public:
    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "HideDialogueCommand"; }
};
