#pragma once
// Text processors: configurable content objects that reveal one segment of tagged dialogue text in a
// rich-text label, each answering one tag name. A processor's task appends its text and animates it;
// the task ends when the segment is fully shown (or shown and erased again).

#include <string>

#include "engine/Task.h"

namespace engine {
class RichTextLabel;
}

namespace TextProcessorSystem {

class TextProcessor {
public:
    std::string RespondingTag;

    virtual ~TextProcessor() = default;
    virtual engine::Task doProcessText(engine::RichTextLabel& textLabel, std::string content, std::string arg) = 0;
};

// Appends the text at once and ends on the next frame.
class DummyProcessor : public TextProcessor {
public:
    engine::Task doProcessText(engine::RichTextLabel& textLabel, std::string content, std::string arg) override;
};

// Shows nothing; waits `defaultTime` seconds, or the argument's number of seconds.
class DelayProcessor : public TextProcessor {
public:
    float defaultTime = 1;
    engine::Task doProcessText(engine::RichTextLabel& textLabel, std::string content, std::string arg) override;
};

// Types the text out at `defaultSpeed` characters per second, or the argument's speed.
class RolloutCharacterProcessor : public TextProcessor {
public:
    float defaultSpeed = 0;
    engine::Task doProcessText(engine::RichTextLabel& textLabel, std::string content, std::string arg) override;
};

// Types the text out, then erases it again; the argument is "typing speed,erasing speed".
class DeletedTextProcessor : public TextProcessor {
public:
    float defaultShowSheed = 0;
    float defaultDeleteSpeed = 0;
    engine::Task doProcessText(engine::RichTextLabel& textLabel, std::string content, std::string arg) override;
};

// Reads a decimal number ("0.5", "-2", "1e1"); nothing for anything else, including trailing junk.
bool ParseNumber(const std::string& text, float& out);

}  // namespace TextProcessorSystem
