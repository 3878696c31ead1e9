#pragma once
// A story key and its value as the server stores them. A key counts as set when its value is not empty.

#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

struct KeyValuePair {
    std::string dependency_key;
    std::string dependency_value;

    KeyValuePair() = default;
    KeyValuePair(std::string key, std::string value)
        : dependency_key(std::move(key)), dependency_value(std::move(value)) {}

    // Overwrites the fields whose keys are present, each it can read; false for a reply that is no object.
    bool ApplyJson(const nlohmann::json& reply);

    bool operator==(const KeyValuePair&) const = default;
};
