#pragma once
// The usual last command of a row: confirms the row `delay` seconds after it started, may jump to a row
// chosen by the value of a story key, and may chain straight into the next row.

#include <span>
#include <string_view>

#include "game/story/Command.h"

class LineEndCommand : public DelayableCommand {
public:
    struct JumpMap {
        std::string_view Value;
        int DesID = 0;
    };

    LineEndCommand() { delay = 1.5f; }

    bool autoNext = false;  // "auto" in scripts
    std::string_view conditionalKey;
    std::span<const JumpMap> jumpMaps;
    int nextDesID = -1;

    void DelayableExecute(engine::Component& host) override;
    void Skip(engine::Component& host) override;
    int getJumpDesID() const;
    const char* TypeName() const override { return "LineEndCommand"; }
};
