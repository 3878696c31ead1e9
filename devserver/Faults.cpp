/*
 * Parses fault plans into a list of steps and hands the planned faults out to requests one at a
 * time. Add cuts the text at commas, lets parseStep read each piece and appends the result; Take
 * uses the steps up and Pending sums what is left. The list is touched only under the lock, while
 * parsing works on local data outside it.
 */
#include "devserver/Faults.h"

#include <charconv>

namespace devserver {

namespace {

// The whole text must be digits within the bounds: "3" passes, "3x" and "+3" do not.
std::optional<std::int32_t> ParseCount(std::string_view text, std::int32_t lowest, std::int32_t highest) {
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<FaultPlan::Step> FaultPlan::parseStep(std::string_view text, std::string& error) {
    Step step;
    // The parts come off from the back: "delay=500:3@getAccount" loses its name first, then the
    // count 3, and "delay=500" remains. Cutting at '@' first means that a ':' after it belongs to
    // the name.
    if (auto at = text.find('@'); at != std::string_view::npos) {
        step.name = std::string(text.substr(at + 1));
        text = text.substr(0, at);
        if (step.name.empty() || step.name.find('/') != std::string::npos) {
            error = "a fault's @NAME must be one path segment";
            return std::nullopt;
        }
    }
    if (auto colon = text.find(':'); colon != std::string_view::npos) {
        auto count = ParseCount(text.substr(colon + 1), 1, 1000000);
        if (!count) {
            error = "a fault's :COUNT must be a number from 1";
            return std::nullopt;
        }
        step.remaining = *count;
        text = text.substr(0, colon);
    }
    std::string_view action = text;
    std::string_view argument;
    bool hasArgument = false;
    if (auto equals = text.find('='); equals != std::string_view::npos) {
        action = text.substr(0, equals);
        argument = text.substr(equals + 1);
        hasArgument = true;
    }
    // "drop=1" and a bare "delay" match no branch and end up as unknown faults.
    if (action == "drop" && !hasArgument) {
        step.fault.kind = Fault::Kind::Drop;
    } else if (action == "delay" && hasArgument) {
        auto ms = ParseCount(argument, 0, 3600000);
        if (!ms) {
            error = "delay=MS needs milliseconds from 0 to 3600000";
            return std::nullopt;
        }
        step.fault = {Fault::Kind::Delay, *ms};
    } else if (action == "status" && hasArgument) {
        auto code = ParseCount(argument, 1, 1000000);
        if (!code) {
            error = "status=CODE needs a code of 1 or more";
            return std::nullopt;
        }
        step.fault = {Fault::Kind::Status, *code};
    } else {
        error = "unknown fault \"" + std::string(text) + "\" (drop, delay=MS or status=CODE)";
        return std::nullopt;
    }
    return step;
}

bool FaultPlan::Add(std::string_view spec, std::string& error) {
    // Steps gather here first, so a fault in a later piece leaves the plan untouched. An empty
    // spec adds nothing and succeeds.
    std::vector<Step> parsed;
    while (!spec.empty()) {
        auto comma = spec.find(',');
        auto step = parseStep(spec.substr(0, comma), error);
        if (!step)
            return false;
        parsed.push_back(std::move(*step));
        if (comma == std::string_view::npos)
            break;
        spec.remove_prefix(comma + 1);
        // Without this check the loop would simply end, and "drop," would pass as "drop".
        if (spec.empty()) {
            error = "a fault plan may not end in a comma";
            return false;
        }
    }
    std::lock_guard guard(lock);
    steps.insert(steps.end(), parsed.begin(), parsed.end());
    return true;
}

Fault FaultPlan::Take(std::string_view path) {
    std::lock_guard guard(lock);
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        if (!it->name.empty()) {
            // The character before the name must be a slash: for "/api/getAccount" and
            // "getAccount" that is index 15 - 10 - 1 = 4. So "Account" does not match this path.
            // The size test comes first to keep the index in range.
            bool matches = path.size() > it->name.size() && path.ends_with(it->name) &&
                           path[path.size() - it->name.size() - 1] == '/';
            if (!matches)
                continue;
        }
        // Copied before the step may be erased. Counts start at 1 or more, so the decrement meets
        // 0 exactly on the last use.
        Fault fault = it->fault;
        if (--it->remaining == 0)
            steps.erase(it);
        return fault;
    }
    return {};
}

int FaultPlan::Pending() const {
    std::lock_guard guard(lock);
    int pending = 0;
    for (const auto& step : steps)
        pending += step.remaining;
    return pending;
}

}  // namespace devserver
