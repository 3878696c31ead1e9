/*
 * Opens a zip container held in memory, indexes its entries by name and hands out their contents,
 * either polled slice by slice or run to the end in one blocking call. Opening goes from an open
 * request through FromBytes to open(), which fills the name index; loading goes from startLoad to
 * repeated Poll calls on the returned request. The blocking calls drive those same requests in a
 * loop, so both routes apply the same limits and checks. An archive keeps loaded assets for later
 * callers and tracks its running requests weakly, while each running request holds the archive
 * strongly until it ends.
 */
#include "engine/content/ContentArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/content/AssetName.h"

namespace engine {

namespace {

// Work done per poll of a request: large archives spread over frames, small ones open at once.
constexpr std::size_t kSliceBytes = std::size_t(1) << 20;

// An entry name as a log line shows it: a hostile archive's names may run to 64 KB or hold line breaks
// and terminal controls, so the line keeps its first 120 bytes and shows controls as '?'.
std::string shownName(const std::string& entry) {
    constexpr std::size_t kShown = 120;
    std::string shown = entry.substr(0, kShown);
    // The cast to unsigned matters where char is signed: bytes from 0x80 up, as in UTF-8 names,
    // would otherwise compare below 0x20 and turn into '?'.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    // The test looks at the original length, so a 200-byte name shows 120 bytes plus the dots, and
    // one of exactly 120 bytes shows whole.
    if (entry.size() > kShown)
        shown += "...";
    return shown;
}
constexpr std::uint64_t kMaxEntries = 65536;

// Returns an empty string whose capacity covers the content plus the padding. Resizing it later to
// `size` stays within that capacity, so the bytes do not move and the spare room behind them
// remains.
std::string reservedBuffer(std::uint64_t size) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size) + kContentAssetPadding);
    return bytes;
}

}  // namespace

// The setting is read at each call. The floor of 1 comes before the cast: a setting of -5 gives a
// limit of 1 byte, where casting it directly would give an enormous unsigned limit.
std::uint64_t MaxArchiveBytes() {
    return static_cast<std::uint64_t>(
        std::max(1, Settings::Current().GetInt("CONTENT_MAX_ARCHIVE_BYTES", 1 << 30)));
}

std::uint64_t MaxAssetBytes() {
    return static_cast<std::uint64_t>(
        std::max(1, Settings::Current().GetInt("CONTENT_MAX_ASSET_BYTES", 256 << 20)));
}

ContentArchive::~ContentArchive() {
    Unload();
}

std::shared_ptr<ContentArchive> ContentArchive::FromBytes(std::string bytes, std::string name,
                                                          std::string& error) {
    std::shared_ptr<ContentArchive> made(new ContentArchive());
    made->name = std::move(name);
    // The bytes must reach their final place before open(), because the zip source it creates
    // points into this string instead of copying it.
    made->bytes = std::move(bytes);
    if (!made->open(error))
        return nullptr;
    return made;
}

// Blocks until the whole file is read and opened, by polling an open request without pause; a
// caller that must not stall a frame polls the request itself.
std::shared_ptr<ContentArchive> ContentArchive::FromFile(const std::string& path, std::string name,
                                                         std::string& error) {
    auto request = ArchiveOpenRequest::FromFile(path, std::move(name));
    while (!request->IsDone())
        request->Poll();
    error = request->Error();
    return request->Archive();
}

bool ContentArchive::open(std::string& error) {
    // The smallest archive is its end record alone; the library would take fewer bytes as an empty one.
    constexpr std::size_t kEndRecordBytes = 22;
    if (bytes.size() < kEndRecordBytes) {
        error = "not a content archive (too short)";
        return false;
    }
    if (bytes.size() > MaxArchiveBytes()) {
        error = "the archive is larger than CONTENT_MAX_ARCHIVE_BYTES";
        return false;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 leaves ownership of the buffer with this object, so `bytes` must stay unchanged for as
    // long as the zip handle is open.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zipError);
    if (!source) {
        error = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return false;
    }
    archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive) {
        error = std::string("not a content archive (") + zip_error_strerror(&zipError) + ")";
        zip_error_fini(&zipError);
        // A failed open leaves the source with the caller; after a successful one the zip handle
        // owns it and frees it when discarded. The source goes before the bytes it points at.
        zip_source_free(source);
        bytes = std::string();
        return false;
    }
    zip_error_fini(&zipError);

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > kMaxEntries) {
        error = "the archive holds more than " + std::to_string(kMaxEntries) + " entries";
        Unload();
        return false;
    }
    // The index stored is the entry's position in the container, not in `order`. With a folder at
    // 0 and "a.png" at 1, "a.png" maps to 1 although it is first in `order`, and loads open it by
    // that number.
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
        if (!raw)
            continue;
        std::string entry(raw);
        if (entry.ends_with('/'))
            continue;  // a folder entry carries no asset
        // Names are looked up, never used as paths; one that could act as a path is still refused.
        if (!IsSafeAssetName(entry)) {
            Log::Warning("Archive '" + name + "': entry '" + shownName(entry) +
                         "' is not an asset name; it is refused");
            continue;
        }
        if (!entries.emplace(entry, i).second) {
            Log::Warning("Archive '" + name + "': entry '" + shownName(entry) +
                         "' appears twice; the first is used");
            continue;
        }
        order.push_back(std::move(entry));
    }
    return true;
}

// Can be called repeatedly, and also serves as the cleanup of a half-finished open. The zip handle
// is discarded before `bytes` is released, since it reads from that memory. The name stays, so
// later errors can still say which archive was unloaded.
void ContentArchive::Unload() {
    // Running requests hold entry handles into the archive; they close them before it goes.
    auto requests = std::move(running);
    running.clear();
    for (auto& weak : requests)
        if (auto request = weak.lock())
            request->abort("the archive '" + name + "' was unloaded");
    if (archive) {
        zip_discard(archive);
        archive = nullptr;
    }
    bytes = std::string();
    entries.clear();
    order.clear();
    taken.clear();
}

std::optional<std::uint64_t> ContentArchive::indexOf(std::string_view entry) const {
    auto it = entries.find(entry);
    if (it == entries.end())
        return std::nullopt;
    return it->second;
}

bool ContentArchive::Contains(std::string_view entry) const {
    return entries.find(entry) != entries.end();
}

// Extensions are tried in the order given and the first match wins: "hero" with ".png" then ".jpg"
// yields "hero.png" even when both exist. An empty extension tests the name as it stands.
std::optional<std::string> ContentArchive::Find(std::string_view assetName,
                                                std::initializer_list<std::string_view> extensions) const {
    std::string entry;
    for (auto extension : extensions) {
        entry.assign(assetName);
        entry.append(extension);
        if (Contains(entry))
            return entry;
    }
    return std::nullopt;
}

// Blocks until the entry is read. A repeated call returns the same asset from `taken` without
// reading the archive again; a failure is logged and gives a null asset.
ContentAssetRef ContentArchive::LoadAsset(std::string_view entry) {
    if (auto it = taken.find(entry); it != taken.end())
        return it->second;
    auto request = LoadAssetAsync(entry);
    while (!request->IsDone())
        request->Poll();
    if (!request->Asset())
        Log::Warning("Archive '" + name + "': " + request->Error());
    return request->Asset();
}

// Reads an entry for a single caller without adding it to `taken`; an entry already there is
// copied from memory. Passing the previous result back as `buffer` lets a run of reads reuse one
// allocation.
std::optional<std::string> ContentArchive::ReadEntry(std::string_view entry, std::string buffer) {
    if (auto it = taken.find(entry); it != taken.end()) {
        if (buffer.capacity() < it->second->bytes.size() + kContentAssetPadding)
            buffer = reservedBuffer(it->second->bytes.size());
        buffer.assign(it->second->bytes);
        return buffer;
    }
    auto request = startLoad(entry, false);
    // The buffer has to be in place before the first Poll, which decides whether its capacity
    // suffices.
    request->bytes = std::move(buffer);
    while (!request->IsDone())
        request->Poll();
    // Success shows in the empty error text, as a request that does not keep its entry has no
    // asset to test.
    if (!request->Error().empty()) {
        Log::Warning("Archive '" + name + "': " + request->Error());
        return std::nullopt;
    }
    return std::move(request->bytes);
}

std::shared_ptr<AssetLoadRequest> ContentArchive::LoadAssetAsync(std::string_view entry) {
    return startLoad(entry, true);
}

// Prepares a request but reads nothing; the work starts with its first Poll. A kept asset, an
// unloaded archive or an unknown name settles the request at once, so callers must check IsDone
// before waiting on it.
std::shared_ptr<AssetLoadRequest> ContentArchive::startLoad(std::string_view entry, bool keep) {
    std::shared_ptr<AssetLoadRequest> request(new AssetLoadRequest());
    request->entry = std::string(entry);
    request->keep = keep;
    if (auto it = taken.find(entry); it != taken.end()) {
        request->asset = it->second;
        request->done = true;
        return request;
    }
    if (!archive) {
        request->fail("the archive '" + name + "' is unloaded");
        return request;
    }
    auto index = indexOf(entry);
    if (!index) {
        request->fail("no entry '" + std::string(entry) + "'");
        return request;
    }
    // This reference keeps the archive from being destroyed while the request runs. It needs the
    // archive to be owned by a shared_ptr, as FromBytes arranges.
    request->owner = shared_from_this();
    request->index = *index;
    // Dropping dead references here keeps the list from growing with every load. Finished requests
    // that somebody still holds may stay in it, since abort ignores them.
    std::erase_if(running, [](const std::weak_ptr<AssetLoadRequest>& w) { return w.expired(); });
    running.push_back(request);
    return request;
}

// ---- ArchiveOpenRequest ----

std::shared_ptr<ArchiveOpenRequest> ArchiveOpenRequest::FromFile(std::string path, std::string name) {
    std::shared_ptr<ArchiveOpenRequest> request(new ArchiveOpenRequest());
    request->path = std::move(path);
    request->name = std::move(name);
    request->fromFile = true;
    return request;
}

std::shared_ptr<ArchiveOpenRequest> ArchiveOpenRequest::FromBytes(std::string bytes, std::string name) {
    std::shared_ptr<ArchiveOpenRequest> request(new ArchiveOpenRequest());
    request->bytes = std::move(bytes);
    request->name = std::move(name);
    return request;
}

// Poll closes the file once every byte is in; a request dropped midway still has it open.
ArchiveOpenRequest::~ArchiveOpenRequest() {
    if (file)
        std::fclose(file);
}

// Each call reads at most one slice, and the call that reads the last one also opens the archive.
// A 2.5 MiB file takes three calls, reporting about 0.40 and 0.79 before it is done. A request
// made from bytes skips the reading and opens on its first call.
void ArchiveOpenRequest::Poll() {
    if (done)
        return;
    if (fromFile) {
        if (!file) {
            file = std::fopen(path.c_str(), "rb");
            if (!file)
                return fail("cannot open '" + path + "'");
            if (std::fseek(file, 0, SEEK_END) != 0)
                return fail("cannot read '" + path + "'");
            const long end = std::ftell(file);
            if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0)
                return fail("cannot read '" + path + "'");
            size = static_cast<std::uint64_t>(end);
            if (size > MaxArchiveBytes())
                return fail("'" + path + "' is larger than CONTENT_MAX_ARCHIVE_BYTES");
            // Reserving the full size once spares the slice-by-slice growth below from
            // reallocating and copying what was already read.
            bytes.reserve(static_cast<std::size_t>(size));
        }
        if (bytes.size() < size) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kSliceBytes, size - bytes.size()));
            const std::size_t had = bytes.size();
            bytes.resize(had + want);
            const std::size_t got = std::fread(bytes.data() + had, 1, want, file);
            // Trims the string to what really arrived, so its length remains the count of bytes
            // read, which the next call uses as its position.
            bytes.resize(had + got);
            if (got < want)
                return fail("cannot read '" + path + "': it ended early");
            if (bytes.size() < size) {
                // Reading is most of the work; opening the directory is the last step.
                progress = 0.99f * static_cast<float>(bytes.size()) / static_cast<float>(size);
                return;
            }
        }
        std::fclose(file);
        file = nullptr;
    }
    std::string why;
    archive = ContentArchive::FromBytes(std::move(bytes), name, why);
    bytes = std::string();
    if (!archive)
        return fail(fromFile ? "'" + path + "' is " + why : why);
    done = true;
}

// ---- AssetLoadRequest ----

AssetLoadRequest::~AssetLoadRequest() {
    // Members are destroyed after this body runs, so the entry handle closes while `owner` still
    // holds the archive it belongs to.
    closeEntry();
}

void AssetLoadRequest::closeEntry() {
    if (file) {
        zip_fclose(file);
        file = nullptr;
    }
}

// The entry handle must close before the reference to the archive is given up, as it cannot
// outlive the zip handle. A request that has already finished keeps its result.
void AssetLoadRequest::abort(const std::string& why) {
    if (done)
        return;
    closeEntry();
    owner.reset();
    fail(why);
}

void AssetLoadRequest::Poll() {
    if (done)
        return;
    zip_t* zipArchive = owner ? owner->archive : nullptr;
    if (!zipArchive)
        return abort("the archive is unloaded");
    if (!file) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(zipArchive, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return abort("entry '" + entry + "' cannot be read");
        // The claimed size is checked before the buffer is allocated, so an oversized claim costs
        // no memory.
        if (stat.size > MaxAssetBytes())
            return abort("entry '" + entry + "' is larger than CONTENT_MAX_ASSET_BYTES");
        size = stat.size;
        file = zip_fopen_index(zipArchive, index, 0);
        if (!file)
            return abort("entry '" + entry + "' cannot be read: " + zip_strerror(zipArchive));
        // A buffer handed in is reused when it is large enough; shrinking it clears nothing.
        if (bytes.capacity() < size + kContentAssetPadding)
            bytes = reservedBuffer(size);
        // The string takes its full length at once, so `filled`, not its size, tells how far the
        // reading has come.
        bytes.resize(static_cast<std::size_t>(size));
    }
    if (filled < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kSliceBytes, size - filled));
        const zip_int64_t got = zip_fread(file, bytes.data() + filled, want);
        // A slice never asks for more than the directory promised, so a short read means the data
        // ended early and counts as damage. The message is built before abort closes the handle it
        // asks for the error.
        if (got < 0 || static_cast<std::size_t>(got) != want)
            return abort("entry '" + entry + "' is damaged: " + zip_file_strerror(file));
        filled += want;
        if (filled < size) {
            progress = static_cast<float>(filled) / static_cast<float>(size);
            return;
        }
    }
    // One more read reaches the end, where the checksum is compared; an entry that inflates to more
    // than its directory claims is refused here too.
    char extra = 0;
    // Zero means a clean end; 1 means there is data beyond the claimed size, and a negative result
    // a failed check. An empty entry skips the reading above and is still checked here.
    if (zip_fread(file, &extra, 1) != 0)
        return abort("entry '" + entry + "' is damaged: " + zip_file_strerror(file));
    closeEntry();
    if (!keep) {
        // Read for one taker, who moves the bytes out.
        owner.reset();
        done = true;
        return;
    }
    auto made = std::make_shared<ContentAsset>();
    made->name = entry;
    made->bytes = std::move(bytes);
    asset = made;
    // Later loads of this entry get the stored asset. If another request for the same entry
    // finished first, emplace leaves that earlier asset in the table.
    owner->taken.emplace(entry, asset);
    owner.reset();
    done = true;
}

}  // namespace engine
