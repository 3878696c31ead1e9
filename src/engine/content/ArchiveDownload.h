#pragma once
// Fetches a content archive from a URL, through the content cache when a version is given: a cached copy
// of that URL and version opens without a download; otherwise the archive is downloaded, checked and
// stored. A known (non-zero) version is checked against the downloaded bytes: bytes whose SHA-256 does
// not begin with it are neither opened nor cached. A cached file that does not open or no longer matches
// is deleted and downloaded again. Without a version the cache is bypassed (the manifest). Only http
// and https URLs are fetched; any other fails at once as a network failure.

#include <memory>
#include <optional>
#include <string>

#include "engine/content/ContentArchive.h"
#include "engine/content/Hash128.h"

namespace engine {

class HttpRequest;

class ArchiveDownload : public ContentRequest {
public:
    // `name` is what the archive and log lines call it.
    static std::shared_ptr<ArchiveDownload> Start(std::string url, std::string name,
                                                  std::optional<Hash128> version);
    ~ArchiveDownload() override;

    void Poll() override;
    // The archive once done; nullptr when nothing usable came.
    const std::shared_ptr<ContentArchive>& Archive() const { return archive; }
    // True when no reply came at all (no connection, refused, stalled); false for a reply of any status.
    bool NetworkError() const { return networkError; }
    // The HTTP status of the reply; 0 without one (also for a cached copy).
    int Status() const { return status; }
    bool FromCache() const { return fromCache; }

private:
    ArchiveDownload() = default;
    bool openCached();
    void finishDownload();

    std::string url;
    std::string name;
    std::optional<Hash128> version;
    std::shared_ptr<HttpRequest> request;
    std::shared_ptr<ContentArchive> archive;
    bool networkError = false;
    bool fromCache = false;
    int status = 0;
};

// "HTTP/1.1 404 Not Found": how a reply with an error status is told in log lines.
std::string HttpStatusText(int status);

}  // namespace engine
