#pragma once
// The six script commands of the character stage. Placements, hide-all, emotions and skins leave their
// state behind when skipped (instantly, with no slide); the enter and exit commands that name a loaded
// character by id do nothing when skipped. None of them completes its row.
//
// A command naming a figure (`character`) names a figure file without its extension; a figure that
// cannot be found makes the command do nothing, after one warning from the figure library.

#include <string>
#include <string_view>

#include "game/story/Command.h"
#include "game/story/CommandRegistry.h"

// A figure named in a script; resolved through the character manager when the command runs.
struct FigureTemplateRef {
    std::string_view name;  // empty for none
};

template <>
struct FieldType<FigureTemplateRef> {
    static bool Read(JsonValue v, FigureTemplateRef& out, ReadContext& ctx);
    static std::string Doc() { return "figure name, or null for none"; }
    static std::string Schema() { return R"({"type": ["string", "null"]})"; }
    static std::string Json(const FigureTemplateRef& ref) {
        return ref.name.empty() ? "null" : engine::QuoteJson(ref.name);
    }
};

// The stage's slots and the off-stage points characters enter and leave by; scripts are checked
// against them when they load, and the story scene lays out as many.
constexpr int kStageSlotCount = 5;
constexpr int kStageEntryPointCount = 2;

class VNCharacterSetPositionCommand : public DelayableCommand {
public:
    FigureTemplateRef character;
    // A negative position leaves the stage: -1 by entry point 0, -2 by entry point 1.
    int position = 1;
    float distance = 1;
    float duration = 0.7f;

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    const char* TypeName() const override { return "VNCharacterSetPositionCommand"; }

private:
    void place(float durationSeconds) const;
};

class VNCharacterEnterScreenCommand : public Command {
public:
    static constexpr float kDuration = 0.4f;

    std::string_view charID;
    int position = 0;
    float distance = 1;

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "VNCharacterEnterScreenCommand"; }
};

class VNCharacterExitScreenCommand : public Command {
public:
    static constexpr float kDuration = 0.4f;

    std::string_view charID;
    int exitpoint = 0;
    // Handled here rather than through DelayableCommand, so that skipping never replays the exit.
    float delay = 0;

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "VNCharacterExitScreenCommand"; }

private:
    void exit() const;
    engine::Task doDelayedExit();
};

class VNCharacterHideAllCommand : public DelayableCommand {
public:
    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override { DelayableExecute(host); }
    const char* TypeName() const override { return "VNCharacterHideAllCommand"; }
};

class VNCharacterEmotionCommand : public DelayableCommand {
public:
    std::string_view charID;
    std::string_view emotionID;  // matched lower-cased against the figure's animations

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override { DelayableExecute(host); }
    const char* TypeName() const override { return "VNCharacterEmotionCommand"; }
};

class VNCharacterSkinCommand : public DelayableCommand {
public:
    FigureTemplateRef character;
    std::string_view skinID;  // matched lower-cased against the figure's skins

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override { DelayableExecute(host); }
    const char* TypeName() const override { return "VNCharacterSkinCommand"; }
};
