/*
 * Turns a URL into an opened archive, driven by repeated calls to Poll. The first call tries the
 * cache and starts an HTTP request only when that gives nothing; later calls follow the request
 * until finishDownload checks the reply, stores the bytes and opens them. A version is both the
 * cache key and, unless zero, the hash the bytes must match.
 */
#include "engine/content/ArchiveDownload.h"

#include "engine/Log.h"
#include "engine/content/ContentCache.h"
#include "engine/net/HttpClient.h"

namespace engine {

namespace {

bool isHttpUrl(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

// A status outside the list gives the bare number, so 418 becomes "HTTP/1.1 418".
std::string HttpStatusText(int status) {
    const char* reason = "";
    switch (status) {
        case 400:
            reason = " Bad Request";
            break;
        case 401:
            reason = " Unauthorized";
            break;
        case 403:
            reason = " Forbidden";
            break;
        case 404:
            reason = " Not Found";
            break;
        case 405:
            reason = " Method Not Allowed";
            break;
        case 500:
            reason = " Internal Server Error";
            break;
        case 502:
            reason = " Bad Gateway";
            break;
        case 503:
            reason = " Service Unavailable";
            break;
        default:
            break;
    }
    return "HTTP/1.1 " + std::to_string(status) + reason;
}

std::shared_ptr<ArchiveDownload> ArchiveDownload::Start(std::string url, std::string name,
                                                        std::optional<Hash128> version) {
    std::shared_ptr<ArchiveDownload> download(new ArchiveDownload());
    download->url = std::move(url);
    download->name = std::move(name);
    download->version = version;
    return download;
}

ArchiveDownload::~ArchiveDownload() = default;

bool ArchiveDownload::openCached() {
    if (!version || !ContentCache::Contains(url, *version))
        return false;
    std::optional<std::string> bytes = ContentCache::Read(url, *version);
    // This text stands when the read gives nothing; a hash mismatch or a failed open replaces it.
    std::string why = "it does not read";
    if (bytes && !version->IsZero() && Hash128::Of(*bytes) != *version)
        why = "it does not match its version";
    else if (bytes && (archive = ContentArchive::FromBytes(std::move(*bytes), name, why)))
        return true;
    Log::Warning("Content cache: the copy of '" + name + "' fails to open (" + why +
                 "); it is downloaded again");
    // Removed so that the bad copy is not tried again; Poll goes on to the download in the same
    // call.
    ContentCache::Remove(url, *version);
    return false;
}

void ArchiveDownload::Poll() {
    if (done)
        return;
    if (!request) {
        if (openCached()) {
            fromCache = true;
            done = true;
            return;
        }
        if (!isHttpUrl(url)) {
            networkError = true;
            return fail("'" + url + "' is not an http or https URL");
        }
        request = HttpClient::Current().Get(url);
    }
    // Also asked right after the request is made, so one that is already done finishes within the
    // same Poll.
    if (!request->Done()) {
        progress = request->Progress();
        return;
    }
    finishDownload();
}

void ArchiveDownload::finishDownload() {
    const HttpResponse& response = request->Response();
    status = response.status;
    // Tested before the status, which says nothing when no reply came.
    if (response.Failed()) {
        networkError = true;
        return fail(response.error.empty() ? std::string(HttpFailureName(response.failure)) : response.error);
    }
    if (status >= 400)
        return fail(HttpStatusText(status));
    // The body is copied out before the request is released, and the response is not touched after
    // that.
    std::string bytes = response.body;
    request.reset();
    if (version && !version->IsZero() && Hash128::Of(bytes) != *version) {
        Log::Warning("Archive '" + name + "' from the content server does not match its version hash " +
                     version->ToString() + "; it is not used or cached");
        return fail("the downloaded bytes do not match the version hash");
    }
    // Stored before it is opened, as the archive keeps the bytes; taken back when they do not open.
    const bool cached = version && ContentCache::Store(url, *version, bytes);
    std::string why;
    archive = ContentArchive::FromBytes(std::move(bytes), name, why);
    if (!archive) {
        if (cached)
            ContentCache::Remove(url, *version);
        // The reason completes the sentence, as in "the downloaded bytes are not a content archive
        // (too short)".
        return fail("the downloaded bytes are " + why);
    }
    done = true;
}

}  // namespace engine
