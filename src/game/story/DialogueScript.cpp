/*
 * Turns row IDs into positions through a table built once the rows are in. AddRow appends, then
 * FinishRows picks one of two layouts by how widely the IDs spread, and GetIndexByID reads
 * whichever is filled. An ID added after FinishRows is not found until it runs again. Growing or
 * rebuilding takes new arena memory, and the old arrays stay there until the arena goes.
 */
#include "game/story/DialogueScript.h"

#include <algorithm>

namespace {

// The mask must be a power of two minus one. Going through uint32_t keeps a negative ID from being
// sign-extended.
std::size_t slotOf(std::int32_t id, std::size_t mask) {
    // Fibonacci hashing spreads any pattern of IDs over the table.
    return static_cast<std::size_t>(
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id)) * 0x9E3779B97F4A7C15ull) >> 32) &
           mask;
}

}  // namespace

// The body runs before the members are destroyed, so the arena memory holding the commands is
// still there.
DialogueScript::~DialogueScript() {
    // Commands whose members own nothing go with the arena's blocks, untouched.
    for (const Owned& owned : toDestroy)
        owned.destroy(owned.command);
}

CommandBlock* DialogueScript::Item(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    // Rows are only ever changed by the loader; playback gets them to run, not to change.
    return const_cast<CommandBlock*>(&rows[static_cast<std::size_t>(index)]);
}

// With IDs 10 and 12, firstID is 10 and the table is {0, -1, 1}: ID 12 gives offset 2 and position
// 1, ID 11 gives -1.
int DialogueScript::GetIndexByID(int rowID) const {
    if (!positionByOffset.empty()) {
        const std::int64_t offset = static_cast<std::int64_t>(rowID) - firstID;
        if (offset < 0 || offset >= static_cast<std::int64_t>(positionByOffset.size()))
            return -1;
        return positionByOffset[static_cast<std::size_t>(offset)];
    }
    if (slots.empty())
        return -1;
    const std::size_t mask = slots.size() - 1;
    // The probe ends because FinishRows leaves at least half the slots empty.
    for (std::size_t at = slotOf(rowID, mask);; at = (at + 1) & mask) {
        const Slot& slot = slots[at];
        if (slot.position < 0)
            return -1;
        if (slot.id == rowID)
            return slot.position;
    }
}

// Row pointers and spans handed out earlier keep pointing into the old array.
void DialogueScript::ReserveRows(std::size_t count) {
    if (count <= rows.size())
        return;
    std::span<CommandBlock> more = arena.MakeArray<CommandBlock>(count);
    std::copy(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rowCount), more.begin());
    rows = more;
}

void DialogueScript::AddRow(int rowID, std::span<Command* const> commands) {
    if (rowCount == rows.size())
        ReserveRows(std::max<std::size_t>(16, rows.size() * 2));
    rows[rowCount++] = {rowID, commands};
}

std::vector<int> DialogueScript::FinishRows() {
    std::vector<int> duplicates;
    // GetIndexByID tries positionByOffset first, so a table left from an earlier call would hide
    // new slots.
    positionByOffset = {};
    slots = {};
    if (rowCount == 0)
        return duplicates;
    const std::span<const CommandBlock> used = commandBlocks();
    auto [low, high] = std::minmax_element(
        used.begin(), used.end(), [](const CommandBlock& a, const CommandBlock& b) { return a.ID < b.ID; });
    const std::int64_t span = static_cast<std::int64_t>(high->ID) - low->ID + 1;
    const std::size_t count = rowCount;
    // Ten rows may spread over 104 IDs before the hash table takes over.
    if (span <= static_cast<std::int64_t>(4 * count + 64)) {
        firstID = low->ID;
        positionByOffset = arena.MakeArray<std::int32_t>(static_cast<std::size_t>(span));
        std::fill(positionByOffset.begin(), positionByOffset.end(), -1);
        for (std::size_t i = 0; i < count; ++i) {
            std::int32_t& position = positionByOffset[static_cast<std::size_t>(rows[i].ID - firstID)];
            if (position >= 0)
                duplicates.push_back(static_cast<int>(i));
            else
                position = static_cast<std::int32_t>(i);
        }
        return duplicates;
    }
    std::size_t capacity = 16;
    // 100 rows get 256 slots.
    while (capacity < 2 * count)
        capacity *= 2;
    slots = arena.MakeArray<Slot>(capacity);
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t id = rows[i].ID;
        for (std::size_t at = slotOf(id, mask);; at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (slot.position < 0) {
                slot = {id, static_cast<std::int32_t>(i)};
                break;
            }
            if (slot.id == id) {
                duplicates.push_back(static_cast<int>(i));
                break;
            }
        }
    }
    return duplicates;
}

// lastID ends one past the result: starting at 5 with only 5 taken, this returns 6 and leaves 7.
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
