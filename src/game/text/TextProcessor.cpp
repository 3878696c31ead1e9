/*
 * Implements the reveals that TextDisplay awaits one segment at a time. The typing processors
 * append the whole segment at once and animate only the label's limit on visible characters, so
 * the text is laid out in full before it appears. They remember the limit they found and put it
 * back at the end. Arguments go through ParseNumber, and one that does not read as a number leaves
 * the configured default in force.
 */
#include "game/text/TextProcessor.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/ui/RichTextLabel.h"

namespace TextProcessorSystem {

namespace {

double frameDelta() {
    return engine::Time::deltaTime();
}

void append(engine::RichTextLabel& label, const std::string& content) {
    label.SetText(label.Text() + content);
}

// A speed that would never finish its segment shows the text at once instead.
bool usableSpeed(float speed) {
    return std::isfinite(speed) && speed > 0;
}

}  // namespace

// Leaves out untouched on failure. The leading-space test is needed because strtof skips spaces by
// itself, and errno is cleared because strtof never resets it. "1.5x" fails at the end check,
// "1e99" by overflow, and "inf" and "nan" because they are not finite.
bool ParseNumber(const std::string& text, float& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    errno = 0;
    char* end = nullptr;
    // strtof follows the C locale, which the game never changes: "." is the decimal point.
    float value = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

engine::Task DummyProcessor::doProcessText(engine::RichTextLabel& textLabel, std::string content,
                                           std::string) {
    append(textLabel, content);
    co_await engine::NextFrame();
}

engine::Task DelayProcessor::doProcessText(engine::RichTextLabel&, std::string, std::string arg) {
    float seconds = defaultTime;
    if (!arg.empty() && !ParseNumber(arg, seconds))
        seconds = defaultTime;
    co_await engine::Seconds(seconds);
}

engine::Task RolloutCharacterProcessor::doProcessText(engine::RichTextLabel& textLabel, std::string content,
                                                      std::string arg) {
    float speed = defaultSpeed;
    if (!arg.empty() && !ParseNumber(arg, speed))
        speed = defaultSpeed;
    // Tested again after every wait, as the label may be destroyed while the coroutine is
    // suspended.
    engine::Handle<engine::RichTextLabel> label(&textLabel);

    textLabel.ForceMeshUpdate();
    const int rememberedLimit = textLabel.MaxVisibleCharacters();
    // Counting needs an up-to-date mesh, hence the forced updates before and after the append. The
    // limit is lowered to the old count first, so the new characters do not flash up before they
    // are typed.
    double shown = textLabel.CharacterCount();
    textLabel.SetMaxVisibleCharacters(static_cast<int>(shown));
    append(textLabel, content);
    textLabel.ForceMeshUpdate();
    if (!usableSpeed(speed)) {
        textLabel.SetMaxVisibleCharacters(rememberedLimit);
        co_return;
    }
    // The fraction in shown carries over between frames: at 20 characters per second and 0.025 s
    // per frame, a new character appears every second frame.
    while (label && shown < label->CharacterCount()) {
        label->SetMaxVisibleCharacters(static_cast<int>(shown));
        shown = std::max(0.0, shown + frameDelta() * speed);
        co_await engine::NextFrame();
    }
    if (label)
        label->SetMaxVisibleCharacters(rememberedLimit);
}

engine::Task DeletedTextProcessor::doProcessText(engine::RichTextLabel& textLabel, std::string content,
                                                 std::string arg) {
    float typing = defaultShowSheed;
    float erasing = defaultDeleteSpeed;
    if (!arg.empty()) {
        auto comma = arg.find(',');
        // A lone number without a comma is ignored and both defaults stay. Anything after a second
        // comma is dropped, so "20,40,9" types at 20 and erases at 40.
        if (comma != std::string::npos) {
            auto second = arg.find(',', comma + 1);
            float t, e;
            // Both speeds must read as numbers; otherwise both defaults stay.
            if (ParseNumber(arg.substr(0, comma), t) &&
                ParseNumber(arg.substr(comma + 1,
                                       second == std::string::npos ? std::string::npos : second - comma - 1),
                            e)) {
                typing = t;
                erasing = e;
            }
        }
    }
    engine::Handle<engine::RichTextLabel> label(&textLabel);

    textLabel.ForceMeshUpdate();
    const std::string rememberedText = textLabel.Text();
    const int rememberedLimit = textLabel.MaxVisibleCharacters();
    const int countBefore = textLabel.CharacterCount();
    double shown = countBefore;
    textLabel.SetMaxVisibleCharacters(countBefore);
    append(textLabel, content);
    textLabel.ForceMeshUpdate();
    const int fullCount = textLabel.CharacterCount();

    // From 4 characters to 7, with both speeds at 4 per second and 0.25 s per frame, the limits
    // run 4, 5, 6 while typing and 7, 6, 5 while erasing. An unusable typing speed starts the
    // erasing from the full text.
    if (usableSpeed(typing)) {
        while (label && shown < fullCount) {
            label->SetMaxVisibleCharacters(static_cast<int>(shown));
            shown = std::max(0.0, shown + frameDelta() * typing);
            co_await engine::NextFrame();
        }
    } else {
        shown = fullCount;
    }
    if (usableSpeed(erasing)) {
        while (label && shown > countBefore) {
            label->SetMaxVisibleCharacters(static_cast<int>(shown));
            shown = std::max<double>(countBefore, shown - frameDelta() * erasing);
            co_await engine::NextFrame();
        }
    }
    if (!label)
        co_return;
    // Lowering the limit only hid the characters; putting the old text back removes them and their
    // markup, so the next segment is appended in the right place.
    label->SetText(rememberedText);
    label->SetMaxVisibleCharacters(rememberedLimit);
}

}  // namespace TextProcessorSystem
