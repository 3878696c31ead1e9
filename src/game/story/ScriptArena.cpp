#include "game/story/ScriptArena.h"

namespace {

// Blocks of scripts that are gone, kept for the next; scripts are loaded and dropped on one thread.
struct KeptBlocks {
    std::vector<std::pair<std::unique_ptr<char[]>, std::size_t>> blocks;
    std::size_t bytes = 0;
};

KeptBlocks& kept() {
    static thread_local KeptBlocks k;
    return k;
}

}  // namespace

ScriptArena::~ScriptArena() {
    KeptBlocks& k = kept();
    for (Block& block : blocks) {
        if (k.bytes + block.bytes > kMostKeptBytes)
            continue;  // freed with the vector
        k.bytes += block.bytes;
        k.blocks.emplace_back(std::move(block.data), block.bytes);
    }
}

void ScriptArena::ReleaseKeptBlocks() {
    kept().blocks.clear();
    kept().bytes = 0;
}

void ScriptArena::grow(std::size_t atLeast) {
    const std::size_t wanted = std::max(atLeast, kBlockBytes);
    KeptBlocks& k = kept();
    // The smallest kept block that is large enough.
    auto best = k.blocks.end();
    for (auto it = k.blocks.begin(); it != k.blocks.end(); ++it)
        if (it->second >= wanted && (best == k.blocks.end() || it->second < best->second))
            best = it;
    Block block;
    if (best != k.blocks.end()) {
        block.data = std::move(best->first);
        block.bytes = best->second;
        k.bytes -= best->second;
        *best = std::move(k.blocks.back());
        k.blocks.pop_back();
    } else {
        block.data = std::make_unique_for_overwrite<char[]>(wanted);
        block.bytes = wanted;
    }
    cursor = block.data.get();
    end = cursor + block.bytes;
    reserved += block.bytes;
    blocks.push_back(std::move(block));
}
