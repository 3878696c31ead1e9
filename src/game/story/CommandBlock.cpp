#include "game/story/CommandBlock.h"

#include <algorithm>
#include <array>

void CommandBlock::Execute(engine::Component& host) const {
    // Index loop: a command may switch scripts, but never changes this row.
    for (std::size_t i = 0; i < commands.size(); ++i)
        commands[i]->Execute(host);
}

void CommandBlock::Skip(engine::Component& host) const {
    // Fast-forwarding walks thousands of rows; keep the set-aside list off the heap for ordinary rows.
    std::array<DelayableCommand*, 16> inlineSlots;
    std::vector<DelayableCommand*> overflow;
    std::size_t setAside = 0;
    for (Command* command : commands) {
        auto* delayable = dynamic_cast<DelayableCommand*>(command);
        if (delayable && delayable->delay > 0) {
            if (setAside < inlineSlots.size()) {
                inlineSlots[setAside] = delayable;
            } else {
                if (overflow.empty())
                    overflow.assign(inlineSlots.begin(), inlineSlots.end());
                overflow.push_back(delayable);
            }
            ++setAside;
            continue;
        }
        command->Skip(host);
    }
    if (setAside == 0)
        return;
    DelayableCommand** first = overflow.empty() ? inlineSlots.data() : overflow.data();
    DelayableCommand** last = first + setAside;
    std::stable_sort(first, last, [](const DelayableCommand* a, const DelayableCommand* b) {
        return a->delay > b->delay;
    });
    for (auto* it = first; it != last; ++it)
        (*it)->Skip(host);
}
