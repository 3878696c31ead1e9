/*
 * Gives each action kind the text it is reported under, through a switch with one case per
 * enumerator.
 */
#include "game/server/UserAction.h"

std::string UserActionTypeName(UserActionType type) {
    switch (type) {
        case UserActionType::not_set:
            return "not_set";
        case UserActionType::book_start:
            return "book_start";
        case UserActionType::book_reset:
            return "book_reset";
        case UserActionType::chapter_reset:
            return "chapter_reset";
        case UserActionType::book_complete:
            return "book_complete";
        case UserActionType::book_complete_extra_reward:
            return "book_complete_extra_reward";
        case UserActionType::text_choice:
            return "text_choice";
        case UserActionType::image_choice:
            return "image_choice";
    }
    // Reached only by a value outside the enumeration, so a cast 9 gives "9". Without a default
    // case, compilers can warn when a new enumerator has no name.
    return std::to_string(static_cast<int>(type));
}
