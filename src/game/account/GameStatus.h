#pragma once
// Carries the chapter to play, and the kind of run, from the menu or the start-up flow into the story
// scene. It only holds them; the chapter launch sets them and the chapter run reads them.

#include <cstdint>
#include <memory>

#include "game/account/ChapterStatus.h"
#include "game/core/Singleton.h"

class GameStatus : public Singleton<GameStatus> {
public:
    enum class ChapterType : std::int32_t {
        Not_Set = 0,
        Story = 1,     // progress is tracked and saved, completion is reported
        CG = 2,        // a CG replay: no progress tracking
        Prologue = 3,  // tracked and saved like Story, without the menu button
    };

    // The account's record of the chapter being played; shared so that it outlives a login that
    // replaced the account's list.
    std::shared_ptr<ChapterStatus> CurrentChapter;

    // The type's name as written ("Story").
    static constexpr const char* ChapterTypeName(ChapterType type) {
        switch (type) {
            case ChapterType::Story:
                return "Story";
            case ChapterType::CG:
                return "CG";
            case ChapterType::Prologue:
                return "Prologue";
            default:
                return "Not_Set";
        }
    }

    // Not_Set while there is no current chapter, whatever was stored.
    ChapterType CurrentChapterType() const {
        return CurrentChapter ? currentChapterType : ChapterType::Not_Set;
    }
    void SetCurrentChapterType(ChapterType value) { currentChapterType = value; }

protected:
    void Awake() override;

private:
    ChapterType currentChapterType = ChapterType::Not_Set;
};
