/*
 * Holds one set of tag processors, built on first use, and hands it to the text displays. Both
 * Configure functions give a display the same four tags and differ only in the default processor,
 * which decides how untagged text appears. The processor objects are shared, so changing a speed
 * on one changes it for the displays that were given it.
 */
#include "scenes/HouseText.h"

#include "game/text/TextDisplay.h"

namespace HouseText {

namespace {

using namespace TextProcessorSystem;

// `type` is the same object that stands second in `all`, so tagged and untagged typing share one
// default speed.
struct Configuration {
    std::shared_ptr<TextProcessor> type;
    std::vector<std::shared_ptr<TextProcessor>> all;
};

const Configuration& configuration() {
    static const Configuration built = [] {
        auto delay = std::make_shared<DelayProcessor>();
        delay->RespondingTag = "delay";
        delay->defaultTime = DelaySeconds;
        auto type = std::make_shared<RolloutCharacterProcessor>();
        type->RespondingTag = "type";
        type->defaultSpeed = TypeCharactersPerSecond;
        auto erase = std::make_shared<DeletedTextProcessor>();
        erase->RespondingTag = "erase";
        erase->defaultShowSheed = EraseTypeCharactersPerSecond;
        erase->defaultDeleteSpeed = EraseDeleteCharactersPerSecond;
        auto dummy = std::make_shared<DummyProcessor>();
        dummy->RespondingTag = "dummy";
        return Configuration{type, {delay, type, erase, dummy}};
    }();
    return built;
}

}  // namespace

const std::vector<std::shared_ptr<TextProcessor>>& Processors() {
    return configuration().all;
}

const std::shared_ptr<TextProcessor>& SpeechDefault() {
    return configuration().type;
}

void ConfigureSpeechDisplay(TextDisplay& display) {
    display.textProcessors = Processors();
    display.defaultProcessor = SpeechDefault();
}

// Sets the default to null outright, so a display that was set up for speech before stops typing
// its untagged text.
void ConfigureNameDisplay(TextDisplay& display) {
    display.textProcessors = Processors();
    display.defaultProcessor = nullptr;
}

}  // namespace HouseText
