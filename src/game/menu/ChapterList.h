#pragma once
// The list of chapter buttons under one object (the chapter row, the gallery grid): it copies button
// templates into itself, places each copy in the next slot of its grid when it has one, and turns a tap
// on any copy into the copy's book and chapter IDs. What a tap means is for the subscribers; the list
// keeps no selection.

#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

struct ChapterButtonTemplate;
class ChapterButton;

class ChapterList : public engine::Component {
public:
    // (bookID, chapterID) of the tapped button.
    engine::Event<int, int> OnSelectedBook;

    // Where copies go, as anchored positions: slot i is `first` moved by `step` once per column, and
    // down by `step.y` once per full row of `columns`. With no columns a copy keeps the template's
    // placement. The list's own rectangle widens to hold its slots, so that a scroll view can reach them.
    struct Grid {
        int columns = 0;
        engine::Vec2 first;
        engine::Vec2 step;
    };
    Grid grid;

    // Destroys every button, last first; they go at the end of the frame.
    void ClearAll();
    // Adds a copy of the template, named "bk{book}_ch{chapter}", appended, or at `siblingIndex` when
    // that is above 0. nullptr for a template that builds nothing.
    ChapterButton* AddChapter(const ChapterButtonTemplate& chapterObject, int siblingIndex);

    static std::string ButtonName(int bookID, int chapterID);

private:
    void place(ChapterButton& copy);
};
