#pragma once
// One reward line of the chapter-complete panel: when it becomes active its content waits off screen
// to the right, and SetContent slides it in, each later line a little later and indented a little more.
// The line's template configures content and label before activating the line, so that the first
// activation finds them.

#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichTextLabel.h"

class CompleteChapterRewardItem : public engine::Component {
public:
    engine::Handle<engine::RectTransform> content;
    engine::Handle<engine::RichTextLabel> label;
    int order = 0;

    // UI units and seconds.
    float OffscreenX = 800;
    float IndentPerLine = 25;
    float SlideDuration = 0.35f;
    float SlideDelayPerLine = 0.15f;

    void SetContent(int order, const std::string& text);

protected:
    void OnEnable() override;
};
