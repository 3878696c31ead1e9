#pragma once
// A chapter script: its rows in play order, addressed by position or by row ID. Loaded scripts never
// change, so the ID-to-position index is built once as rows are added; the first row with an ID wins.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/story/CommandBlock.h"

class DialogueScript {
public:
    std::string id;
    std::string description;

    const std::vector<std::unique_ptr<CommandBlock>>& commandBlocks() const { return rows; }
    int Count() const { return static_cast<int>(rows.size()); }
    // The row at a position, or nullptr outside the script.
    CommandBlock* Item(int index) const;
    // The position of the first row with that ID, or -1.
    int GetIndexByID(int rowID) const;
    // Appends a row; returns false when its ID is already taken (the earlier row keeps the ID).
    bool AddRow(std::unique_ptr<CommandBlock> row);
    // A row ID no row uses yet, for the authoring tool.
    int NewRowID();
    int LastID() const { return lastID; }
    void SetLastID(int value) { lastID = value; }

private:
    std::vector<std::unique_ptr<CommandBlock>> rows;
    std::unordered_map<int, int> positionByID;
    int lastID = 0;
};
