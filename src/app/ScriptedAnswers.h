#pragma once
// What the runner and the preview's screenshots answer in the player's place, so that a scripted run
// gets through the dialogs it meets: --answer "TITLE=BUTTON" presses that button on every popup with
// that title once the popup takes presses; --prompt TEXT is typed into prompt popups and confirmed
// (unless an --answer names the prompt's title); --choose L,R,... presses the left or right option of
// each story choice in turn once it takes presses, the last letter repeating. A popup or choice no
// answer names stays up; --social accept|refuse answers the social-login consent (refused when not
// given and headless). --ads watch|close|fail answers every ad video: watched to its end, closed
// early, or never shown because no network fills. Each kind of scripted answer is parsed and given
// here, in one place.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "game/text/ChoiceDialogueBox.h"

namespace engine {
class Engine;
}
class DialogueBoxManager;
class Popup;

enum class AdsAnswer { Watch, Close, Fail };

struct AnswerOptions {
    // Popup title and the label of the button to press, in the order given.
    std::vector<std::pair<std::string, std::string>> popupAnswers;
    std::optional<std::string> promptText;
    std::vector<ChoiceSide> choices{};
    // Whether the player grants the social login its permissions; nothing leaves the consent to whoever
    // else asks it (a dialog in a window; headless, nobody, which refuses).
    std::optional<bool> socialAccept{};
    std::optional<AdsAnswer> ads{};
};

// Reads --answer, --prompt, --choose or --ads at args[i], moving i past its value. Returns false when the
// argument is neither; `error` is set for a bad value.
bool ParseAnswerOption(const std::vector<std::string>& args, std::size_t& i, AnswerOptions& options,
                       std::optional<std::string>& error);
// The options' lines of a usage text.
extern const char* const kAnswerUsage;

class ScriptedAnswers {
public:
    ScriptedAnswers(engine::Engine& engine, AnswerOptions options);
    ~ScriptedAnswers();
    ScriptedAnswers(const ScriptedAnswers&) = delete;
    ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;

    // Call after every frame: answers the showing popup or choice in the next frame's input, as a press
    // would arrive, once it takes presses.
    void AfterFrame();

private:
    void answerPopup();
    void answerChoice();

    engine::Engine& engine;
    AnswerOptions options;
    engine::ListenerId shownListener = 0;
    // The popup showing now and what was done to it in this showing.
    engine::Handle<Popup> current;
    std::uint64_t showing = 0;
    std::uint64_t handledShowing = 0;
    // The story's boxes, found once a choice is to be made, and the choice showings seen and answered.
    engine::Handle<DialogueBoxManager> boxes;
    engine::ListenerId boxListener = 0;
    std::uint64_t choiceShowing = 0;
    std::uint64_t handledChoice = 0;
    std::size_t choicesMade = 0;
};
