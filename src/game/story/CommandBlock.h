#pragma once
// One row of a script: its author-given ID and its commands in run order. Playing a row starts every
// command in order; skipping it fast-forwards them, delayed ones last and longest delay first. The
// commands belong to the script, which made them in its arena.

#include <span>

#include "game/story/Command.h"

class CommandBlock {
public:
    int ID = 0;
    std::span<Command* const> commands;

    void Execute(engine::Component& host) const;
    void Skip(engine::Component& host) const;
};
