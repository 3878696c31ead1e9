#pragma once
// The memory of one loaded script: its rows, commands, texts and lists are carved out of a few large
// blocks and given back together when the script goes, instead of one heap block each. It never frees
// single objects and runs no destructors; the script destroys its commands before it lets go. Blocks
// given back are kept for the next script (up to a bound), so that loading chapter after chapter does
// not make the system hand out and clear fresh pages every time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class ScriptArena {
public:
    ScriptArena() = default;
    ~ScriptArena();
    ScriptArena(const ScriptArena&) = delete;
    ScriptArena& operator=(const ScriptArena&) = delete;

    void* Allocate(std::size_t bytes, std::size_t alignment) {
        std::uintptr_t aligned = alignUp(reinterpret_cast<std::uintptr_t>(cursor), alignment);
        if (!cursor || aligned + bytes > reinterpret_cast<std::uintptr_t>(end)) {
            grow(bytes + alignment);
            aligned = alignUp(reinterpret_cast<std::uintptr_t>(cursor), alignment);
        }
        cursor = reinterpret_cast<char*>(aligned + bytes);
        return reinterpret_cast<void*>(aligned);
    }

    template <class T, class... Args>
    T* Make(Args&&... args) {
        return new (Allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    // Room for `count` values of T, value-initialised; T must not need destroying.
    template <class T>
    std::span<T> MakeArray(std::size_t count) {
        static_assert(std::is_trivially_destructible_v<T>, "arena arrays are never destroyed");
        if (count == 0)
            return {};
        T* first = static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
        for (std::size_t i = 0; i < count; ++i)
            new (first + i) T();
        return {first, count};
    }

    std::string_view Copy(std::string_view text) {
        if (text.empty())
            return {};
        char* at = static_cast<char*>(Allocate(text.size(), 1));
        std::memcpy(at, text.data(), text.size());
        return {at, text.size()};
    }

    std::size_t BytesReserved() const { return reserved; }
    std::size_t BytesUsed() const { return reserved - static_cast<std::size_t>(end - cursor); }

    // The size of the blocks, and how much given-back memory is kept for later scripts.
    static constexpr std::size_t kBlockBytes = 1024 * 1024;
    static constexpr std::size_t kMostKeptBytes = 64 * 1024 * 1024;
    // Frees the blocks kept for later scripts (for a low-memory warning).
    static void ReleaseKeptBlocks();

private:
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t bytes = 0;
    };

    static std::uintptr_t alignUp(std::uintptr_t at, std::size_t alignment) {
        return (at + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
    }
    void grow(std::size_t atLeast);

    std::vector<Block> blocks;
    char* cursor = nullptr;
    char* end = nullptr;
    std::size_t reserved = 0;
};
