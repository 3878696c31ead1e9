#pragma once
// One entry of the server's log of the player's actions. The game stores it and never reads it.

#include <string>

#include <nlohmann/json_fwd.hpp>

struct ActionData {
    // All strings on the wire, in this order.
    std::string id;
    std::string user_id;
    std::string action_type;
    std::string action_content;
    std::string book_id;
    std::string chapter_id;
    std::string create_date;
    std::string price;

    // Overwrites the fields whose keys are present, each it can read; false for a reply that is no object.
    bool ApplyJson(const nlohmann::json& reply);

    bool operator==(const ActionData&) const = default;
};
