#pragma once
// Planned failures for tests of the game's error paths: the next requests are dropped, delayed or
// answered with a chosen status_code. A plan is a comma-separated list of steps, each
//
//     ACTION[:COUNT][@NAME]
//
// where ACTION is "drop" (the connection closes without a reply), "delay=MS" (the reply comes MS
// milliseconds late) or "status=CODE" (the reply is {"status_code": CODE}); COUNT is how many requests
// the step takes (1 when left out); NAME limits the step to requests whose path ends in "/NAME", such
// as "@updateBookStatus" or "@getAccount". A request takes the first step, in list order, that still
// has requests left and matches it. Thread-safe: requests draw from the plan concurrently.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

struct Fault {
    enum class Kind { None, Drop, Delay, Status };
    Kind kind = Kind::None;
    std::int32_t value = 0;  // milliseconds for Delay, the status_code for Status
};

class FaultPlan {
public:
    // Appends the steps of `spec`; on a malformed spec nothing is added and `error` says why.
    bool Add(std::string_view spec, std::string& error);
    // The fault for a request to `path`, used up; Kind::None when no step applies.
    Fault Take(std::string_view path);
    // Requests still planned to fail.
    int Pending() const;

private:
    struct Step {
        Fault fault;
        int remaining = 1;
        std::string name;
    };
    static std::optional<Step> parseStep(std::string_view text, std::string& error);

    mutable std::mutex lock;
    std::vector<Step> steps;
};

}  // namespace devserver
