#pragma once
// Writes a content archive: a zip container with the entries in the order they were added, each
// stored as it is (pictures and sounds are compressed already, and scripts open fastest uncompressed),
// with fixed times and attributes, so the same entries always give the same bytes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ArchiveWriter {
public:
    // An entry name must be a safe asset name and appear once; Finish reports the first that is not.
    void Add(std::string entry, std::string bytes);
    // The archive's bytes, or nothing with `error` set.
    std::optional<std::string> Finish(std::string& error) const;

private:
    std::vector<std::pair<std::string, std::string>> entries;
};

}  // namespace engine
