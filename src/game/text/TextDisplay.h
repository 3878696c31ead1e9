#pragma once
// Shows one string of dialogue text in a rich-text label and reveals it over time. Tags that name one
// of the display's processors split the text into segments, each revealed by the processor of its
// innermost open tag; every other tag stays in the text as the label's own markup. "<myname>" becomes
// the player's chosen name first. It does not lay text out itself; the label does.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "game/text/TextProcessor.h"

namespace engine {
class RichTextLabel;
}

namespace TextProcessorSystem {

struct TextTag {
    int StartIndex = 0;  // byte index of the "<" in the content
    int Length = 0;      // bytes from "<" to ">" inclusive
    std::string TagContent;
};

struct TextProcess {
    TextProcessor* Processor = nullptr;
    std::string Arg;
};

struct TextSegment {
    int StartIndex = 0;
    int Length = 0;
    // The open processor tags, innermost first; nothing when none is open.
    std::optional<std::vector<TextProcess>> ActiveProcessors;
};

class TextDisplay : public engine::Component {
public:
    // Configuration, shared between displays.
    std::vector<std::shared_ptr<TextProcessor>> textProcessors;
    std::shared_ptr<TextProcessor> defaultProcessor;
    engine::Handle<engine::RichTextLabel> messageText;

    // Parses and measures `content` and starts its reveal; a reveal in progress stops where it is and
    // its callback never runs. The callback runs once the whole reveal has ended.
    void ShowText(const std::string& content, std::function<void()> callback = nullptr);
    // Stops the reveal and empties the label.
    void HideText();

    const std::string& originalContent() const { return original; }
    engine::RichTextLabel* TextLabel();
    float PreferedHeight() const { return preferedHeight; }
    const std::vector<TextTag>& textTags() const { return tags; }
    const std::vector<TextSegment>& textSegments() const { return segments; }
    bool IsRevealing() const { return revealTask.IsRunning(); }

protected:
    void OnEnable() override;

private:
    engine::Task doShowText(std::string content, std::function<void()> callback);
    TextProcessor* findProcessor(const std::string& name) const;

    std::string original;
    float preferedHeight = 0;
    std::vector<TextTag> tags;
    std::vector<TextSegment> segments;
    engine::TaskRef revealTask;
};

}  // namespace TextProcessorSystem
