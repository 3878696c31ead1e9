/*
 * Builds a zip archive in memory with libzip and returns its bytes. Add only collects entries;
 * Finish checks the names, hands each entry to the library, lets zip_close write into a memory
 * source and then reads that source back. Finish leaves the collected entries as they are, so it
 * can be called again.
 */
#include "engine/content/ArchiveWriter.h"

#include <zip.h>

#include <memory>
#include <set>

#include "engine/content/AssetName.h"

namespace engine {

namespace {

// 1980-01-01 00:00, the first time the zip format can hold, written without a time zone.
constexpr zip_uint16_t kDosTime = 0;
// Month in bits 5 to 8, day in bits 0 to 4 and years since 1980 above them: 33 is month 1, day 1,
// year 0.
constexpr zip_uint16_t kDosDate = (1 << 5) | 1;
// A plain file, readable by all.
constexpr zip_uint32_t kUnixFileAttributes = 0100644u << 16;

}  // namespace

void ArchiveWriter::Add(std::string entry, std::string bytes) {
    entries.emplace_back(std::move(entry), std::move(bytes));
}

std::optional<std::string> ArchiveWriter::Finish(std::string& error) const {
    // Holds views into the entries, which stay unchanged throughout this const method.
    std::set<std::string_view> seen;
    for (auto& [entry, bytes] : entries) {
        if (!IsSafeAssetName(entry)) {
            error = "'" + entry + "' is not an asset name";
            return std::nullopt;
        }
        if (!seen.insert(entry).second) {
            error = "'" + entry + "' is added twice";
            return std::nullopt;
        }
    }

    // Without entries the library writes nothing at all; an empty archive is its end record alone.
    if (entries.empty())
        return std::string("PK\x05\x06", 4) + std::string(18, '\0');

    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!target) {
        error = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &zipError);
    if (!archive) {
        error = zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        // A failed open does not take the source over, so it is released here; after a successful
        // one the archive owns it.
        zip_source_free(target);
        return std::nullopt;
    }
    zip_error_fini(&zipError);
    // The target outlives zip_close so its bytes can be read back.
    zip_source_keep(target);
    // Gives back the extra reference on every return below.
    std::unique_ptr<zip_source_t, void (*)(zip_source_t*)> keep(target, zip_source_free);

    for (auto& [entry, bytes] : entries) {
        // The source points at the entry's bytes without copying them, and they are read only in
        // zip_close, so they must stay in place until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        // The library takes the source over only when the add succeeds.
        if (index < 0) {
            if (source)
                zip_source_free(source);
            // The message belongs to the archive, so it is copied before the archive is discarded.
            error = "cannot add '" + entry + "': " + zip_strerror(archive);
            zip_discard(archive);
            return std::nullopt;
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, i, ZIP_CM_STORE, 0) != 0 ||
            zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, kUnixFileAttributes) != 0) {
            error = "cannot add '" + entry + "': " + zip_strerror(archive);
            zip_discard(archive);
            return std::nullopt;
        }
    }
    if (zip_close(archive) != 0) {
        error = std::string("cannot write the archive: ") + zip_strerror(archive);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        return std::nullopt;
    }

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(target) != 0) {
        error = "cannot read the written archive back";
        return std::nullopt;
    }
    std::string out(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t got = zip_source_read(target, out.data(), out.size());
    zip_source_close(target);
    // A short read counts as a failure too, as the rest of the buffer would be zeros.
    if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) {
        error = "cannot read the written archive back";
        return std::nullopt;
    }
    return out;
}

}  // namespace engine
