#pragma once
// What an HTTP request came back with: the failure kind (a reply with any status is not a failure), the
// status code, the response headers and the body bytes. A plain value that the client fills in once the
// request ends; it does not decode bodies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Why a request produced no usable reply. Callers that only tell "network trouble" from "a reply" test
// `Failed()`; the kinds are there for logs and tests.
enum class HttpFailure : std::uint8_t {
    None,       // a reply came back, whatever its status
    Network,    // no connection, name lookup, refused, reset, a broken reply, a malformed URL
    Stalled,    // no bytes moved for the stall limit
    TooLarge,   // the reply was bigger than the body bound
    Cancelled,  // cancelled before it ended
};

std::string_view HttpFailureName(HttpFailure failure);

// Response headers in arrival order, looked up by name without regard to case.
class HttpHeaders {
public:
    void Add(std::string name, std::string value) { entries.emplace_back(std::move(name), std::move(value)); }
    void Clear() { entries.clear(); }

    // The first header of that name, or nothing.
    std::optional<std::string_view> Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name).has_value(); }
    const std::vector<std::pair<std::string, std::string>>& All() const { return entries; }

private:
    std::vector<std::pair<std::string, std::string>> entries;
};

struct HttpResponse {
    HttpFailure failure = HttpFailure::None;
    std::string error;  // for a failure, a short text for the player's log; empty otherwise
    int status = 0;     // the HTTP status code; 0 when no reply came
    HttpHeaders headers;
    std::string body;  // bytes as received; also for error statuses such as 404 or 500

    bool Failed() const { return failure != HttpFailure::None; }
};

}  // namespace engine
