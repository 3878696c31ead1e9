#include "game/story/DialogueScript.h"

CommandBlock* DialogueScript::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return rows[static_cast<std::size_t>(index)].get();
}

int DialogueScript::GetIndexByID(int rowID) const {
    auto it = positionByID.find(rowID);
    return it == positionByID.end() ? -1 : it->second;
}

bool DialogueScript::AddRow(std::unique_ptr<CommandBlock> row) {
    bool fresh = positionByID.emplace(row->ID, Count()).second;
    rows.push_back(std::move(row));
    return fresh;
}

int DialogueScript::NewRowID() {
    int candidate = lastID;
    while (true) {
        bool used = GetIndexByID(candidate) >= 0;
        lastID = candidate + 1;
        if (!used)
            return candidate;
        candidate = lastID;
    }
}
