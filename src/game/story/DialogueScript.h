#pragma once
// A chapter script: its rows in play order, addressed by position or by row ID. The script owns the
// arena its commands and their texts live in, so that loading one is a few large allocations and
// dropping it gives them back together. Loaded scripts never change, so the ID-to-position index is
// a flat table built once when the rows are complete; the first row with an ID wins.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/story/CommandBlock.h"
#include "game/story/ScriptArena.h"

class DialogueScript {
public:
    DialogueScript() = default;
    ~DialogueScript();
    DialogueScript(const DialogueScript&) = delete;
    DialogueScript& operator=(const DialogueScript&) = delete;

    std::string id;
    std::string description;

    std::span<const CommandBlock> commandBlocks() const { return rows.first(rowCount); }
    int Count() const { return static_cast<int>(rowCount); }
    // The row at a position, or nullptr outside the script.
    CommandBlock* Item(int index) const;
    // The position of the first row with that ID, or -1.
    int GetIndexByID(int rowID) const;
    // A row ID no row uses yet, for the authoring tool.
    int NewRowID();
    int LastID() const { return lastID; }
    void SetLastID(int value) { lastID = value; }

    // Building, for the loader: commands go into the arena, rows are appended, and FinishRows builds the
    // index. It returns the positions of rows whose ID an earlier row already has.
    ScriptArena& Arena() { return arena; }
    const ScriptArena& Arena() const { return arena; }
    void ReserveRows(std::size_t count);
    void AddRow(int rowID, std::span<Command* const> commands);
    // A command of the arena whose members need destroying, destroyed with the script.
    void DestroyWithScript(Command* command, void (*destroy)(Command*)) {
        toDestroy.push_back({command, destroy});
    }
    std::vector<int> FinishRows();

private:
    ScriptArena arena;
    std::span<CommandBlock> rows;  // in the arena; the first rowCount are in use
    std::size_t rowCount = 0;
    // Row IDs close together (the usual case) index a table by ID - firstID; any others an open
    // addressed table of (ID, position) pairs. Both live in the arena.
    std::span<std::int32_t> positionByOffset;
    std::int64_t firstID = 0;
    struct Slot {
        std::int32_t id = 0;
        std::int32_t position = -1;  // -1 for an empty slot
    };
    std::span<Slot> slots;
    int lastID = 0;
    struct Owned {
        Command* command;
        void (*destroy)(Command*);
    };
    std::vector<Owned> toDestroy;
};
