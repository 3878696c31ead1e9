#pragma once
// One row of a script: its author-given ID and its commands in run order. Playing a row starts every
// command in order; skipping it fast-forwards them, delayed ones last and longest delay first.

#include <memory>
#include <vector>

#include "game/story/Command.h"

class CommandBlock {
public:
    int ID = 0;
    std::vector<std::unique_ptr<Command>> commands;

    void Execute(engine::Component& host);
    void Skip(engine::Component& host);
};
