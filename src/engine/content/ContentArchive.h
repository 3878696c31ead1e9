#pragma once
// A content archive: a zip container whose entries are named assets ("bg/park.png", "bk1_ch1.json",
// "mira.figure.json"), opened from bytes in memory or from a file and read by entry name. Nothing is
// ever extracted to disk. Entries whose names are not safe asset names are refused with a warning when
// the archive opens. Unloading frees the archive; assets already taken from it stay alive with their
// holders. Opening and loading also come as requests that do their work in slices each time they are
// polled, so a task can spread a large archive over frames and report its progress.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Task.h"

struct zip;
struct zip_file;

namespace engine {

// Spare bytes kept past the end of every asset's bytes, so parsers that read ahead (the script
// loader's) can read them in place.
constexpr std::size_t kContentAssetPadding = 64;

// The largest asset that is read, from an archive or a file: CONTENT_MAX_ASSET_BYTES (256 MiB).
std::uint64_t MaxAssetBytes();
// The largest archive that is opened: CONTENT_MAX_ARCHIVE_BYTES (1 GiB).
std::uint64_t MaxArchiveBytes();

// The bytes of one entry, taken from an archive; it lives as long as someone holds it.
struct ContentAsset {
    std::string name;   // the entry name, with its extension
    std::string bytes;  // capacity is at least size + kContentAssetPadding
};
using ContentAssetRef = std::shared_ptr<const ContentAsset>;

class AssetLoadRequest;

class ContentArchive : public std::enable_shared_from_this<ContentArchive> {
public:
    ~ContentArchive();
    ContentArchive(const ContentArchive&) = delete;
    ContentArchive& operator=(const ContentArchive&) = delete;

    // Opens an archive held in memory; `name` is what log lines call it. On failure returns nullptr
    // and sets `error`.
    static std::shared_ptr<ContentArchive> FromBytes(std::string bytes, std::string name, std::string& error);
    static std::shared_ptr<ContentArchive> FromFile(const std::string& path, std::string name,
                                                    std::string& error);

    const std::string& Name() const { return name; }
    // False once unloaded.
    bool Loaded() const { return archive != nullptr; }
    // The accepted entry names, in the archive's order; empty once unloaded.
    const std::vector<std::string>& EntryNames() const { return order; }
    bool Contains(std::string_view entry) const;
    // The entry NAME + extension for the first of the extensions the archive holds.
    std::optional<std::string> Find(std::string_view name,
                                    std::initializer_list<std::string_view> extensions) const;

    // The asset of an entry, read once and then shared. nullptr, after a warning, when the archive has
    // no such entry, is unloaded, or the entry does not read back intact.
    ContentAssetRef LoadAsset(std::string_view entry);
    std::shared_ptr<AssetLoadRequest> LoadAssetAsync(std::string_view entry);
    // The bytes of an entry for a single reader, who keeps them (a script about to be parsed): read
    // without being shared, so they are not copied again. Nothing, after a warning, as for LoadAsset.
    std::optional<std::string> ReadEntry(std::string_view entry);

    // Frees the archive. Assets already taken stay valid; requests still running fail.
    void Unload();

private:
    friend class AssetLoadRequest;
    ContentArchive() = default;
    bool open(std::string& error);
    std::shared_ptr<AssetLoadRequest> startLoad(std::string_view entry, bool keep);
    std::optional<std::uint64_t> indexOf(std::string_view entry) const;

    std::string name;
    std::string bytes;
    ::zip* archive = nullptr;
    std::map<std::string, std::uint64_t, std::less<>> entries;
    std::vector<std::string> order;
    std::map<std::string, ContentAssetRef, std::less<>> taken;
    std::vector<std::weak_ptr<AssetLoadRequest>> running;
};

// An asynchronous content step that works in slices whenever it is polled; a task that awaits it
// polls it once per frame.
class ContentRequest : public Waitable {
public:
    // Does the next slice of work; nothing once done.
    virtual void Poll() = 0;
    bool IsDone() const { return done; }
    // 0 to 1; 1 exactly when done.
    float Progress() const { return done ? 1.0f : progress; }
    // Why it failed, empty when it did not.
    const std::string& Error() const { return error; }

    bool KeepWaiting() override {
        if (!done)
            Poll();
        return !done;
    }

protected:
    void fail(std::string why) {
        error = std::move(why);
        done = true;
    }
    bool done = false;
    float progress = 0;
    std::string error;
};

// Opens an archive from a file read a slice at a time, or from bytes at the first poll.
class ArchiveOpenRequest : public ContentRequest {
public:
    static std::shared_ptr<ArchiveOpenRequest> FromFile(std::string path, std::string name);
    static std::shared_ptr<ArchiveOpenRequest> FromBytes(std::string bytes, std::string name);
    ~ArchiveOpenRequest() override;

    void Poll() override;
    // The opened archive once done; nullptr when it failed.
    const std::shared_ptr<ContentArchive>& Archive() const { return archive; }

private:
    ArchiveOpenRequest() = default;
    std::string path;
    std::string name;
    std::string bytes;
    std::FILE* file = nullptr;
    std::uint64_t size = 0;
    bool fromFile = false;
    std::shared_ptr<ContentArchive> archive;
};

// Reads one entry a slice at a time.
class AssetLoadRequest : public ContentRequest {
public:
    ~AssetLoadRequest() override;
    void Poll() override;
    // The asset once done; nullptr when it failed.
    const ContentAssetRef& Asset() const { return asset; }

private:
    friend class ContentArchive;
    AssetLoadRequest() = default;
    void abort(const std::string& why);
    void closeEntry();

    std::shared_ptr<ContentArchive> owner;
    std::string entry;
    std::uint64_t index = 0;
    ::zip_file* file = nullptr;
    std::string bytes;
    std::uint64_t size = 0;
    bool keep = true;  // shared through the archive's table, or handed to one reader
    ContentAssetRef asset;
};

}  // namespace engine
