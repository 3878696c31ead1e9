#pragma once
// A chapter start, restart or completion as the action endpoint reports it, and the kinds of action,
// which travel by name. It is only the input of that endpoint; the server keeps the log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class UserActionType : int {
    not_set = 0,  // never sent
    book_start = 1,
    book_reset = 2,
    chapter_reset = 3,  // never sent
    book_complete = 4,
    book_complete_extra_reward = 5,
    text_choice = 6,   // never sent
    image_choice = 7,  // never sent
};

// The name as sent, "book_start"; the decimal value for a value outside the enumeration.
std::string UserActionTypeName(UserActionType type);

struct UserAction {
    std::int32_t book_id = 0;
    std::int32_t chapter_id = 0;
    UserActionType action_type = UserActionType::not_set;
    std::optional<std::string> action_content{};  // nothing travels as the empty string
    std::int32_t price = 0;
};
