#pragma once
// A chat line and a character placed in one command: the line shows in the chat box (no name plate
// colour), and the character slides to its slot over 0.4 s. It does not end its row, and does nothing
// when rows are skipped.

#include <string_view>

#include "game/story/Command.h"

class Shortcut_ChatCommand : public Command {
public:
    static constexpr float MoveSeconds = 0.4f;

    std::string_view title;
    std::string_view message;
    std::string_view charID;
    int position = 0;
    float distance = 1;

    void Execute(engine::Component& host) override;
    const char* TypeName() const override { return "Shortcut_ChatCommand"; }
};
