/*
 * Checks that the chapter type reads as Not_Set whenever no current chapter is held, while the
 * type stored by the setter stays in place underneath.
 */
#include "game/account/GameStatus.h"

#include <gtest/gtest.h>

#include "engine/Harness.h"
#include "engine/Log.h"

using namespace engine;
using Type = GameStatus::ChapterType;

namespace {

TEST(GameStatus, TypeReadsNotSetWhileThereIsNoChapter) {
    LogCapture log;
    Harness h;
    GameStatus* status = GameStatus::Instance();
    EXPECT_EQ(status->CurrentChapterType(), Type::Not_Set);

    status->SetCurrentChapterType(Type::Story);
    EXPECT_EQ(status->CurrentChapterType(), Type::Not_Set) << "a stored type without a chapter";

    status->CurrentChapter = std::make_shared<ChapterStatus>(ChapterStatus{.book_id = 1, .chapter_id = 2});
    status->SetCurrentChapterType(Type::CG);
    EXPECT_EQ(status->CurrentChapterType(), Type::CG);

    status->CurrentChapter.reset();
    EXPECT_EQ(status->CurrentChapterType(), Type::Not_Set);
    // No setter call follows the reset, so the CG read below is the value stored earlier.
    status->CurrentChapter = std::make_shared<ChapterStatus>();
    EXPECT_EQ(status->CurrentChapterType(), Type::CG) << "the stored type comes back with a chapter";
}

}  // namespace
