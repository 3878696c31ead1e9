#pragma once
// One button of a chapter row (chapter selection) or of the gallery grid: the book and chapter it stands
// for, the number and title it shows, and its picture. Buttons far outside the visible part of the row
// turn transparent each frame so that a long row costs little to draw. Taps are turned into chapter IDs
// by the ChapterList that holds it, not here.

#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Template.h"

namespace engine {
class Button;
class FadeGroup;
class Image;
class RectTransform;
class RichTextLabel;
}  // namespace engine

class ChapterButton : public engine::Component {
public:
    // The row position at which a button sits at the left edge of the row's frame.
    static constexpr float RowOrigin = 254;
    // A button is drawn while its row position stays within these, both included.
    static constexpr float VisibleLeft = -600;
    static constexpr float VisibleRight = 1700;

    engine::Handle<engine::RichTextLabel> chapterNumberLabel;  // optional
    engine::Handle<engine::RichTextLabel> chapterTitleLabel;   // optional
    engine::Handle<engine::Button> button;
    engine::Handle<engine::Image> image;
    int bookID = 0;
    int chapterID = 0;
    std::string chapterTitleText;
    // Replaces the number text when not empty.
    std::string chapterTextOverride;

    // The rectangle the button scrolls in; its parent's unless set before the button starts.
    void SetScrollRect(engine::RectTransform* rect);

    // A chapter number with at least two digits: 05, 12, 123.
    static std::string ChapterNumberText(int chapterID);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::FadeGroup> fadeGroup;
    engine::Handle<engine::RectTransform> scrollRect;
    engine::Handle<engine::RectTransform> rectangle;
};

// A chapter button to copy into a list, with the values each copy is given: the scene builds the
// button's look, the menu sets the chapter before every copy.
struct ChapterButtonTemplate {
    engine::Template<ChapterButton> button;
    int bookID = 0;
    int chapterID = 0;
    std::string chapterTitleText;
    std::string chapterTextOverride;
    // The picture of the copy; unset keeps the one the template builds, empty shows none.
    std::optional<std::string> sprite;

    explicit operator bool() const { return button.IsSet(); }
    ChapterButton* Instantiate(engine::GameObject* parent) const;
};
