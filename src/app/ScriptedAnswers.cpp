/*
 * Turns command-line options into the presses a player would make and gives them to popups,
 * prompts, story choices, login consent and test ads. ParseAnswerOption fills an AnswerOptions one
 * argument at a time. The ScriptedAnswers constructor applies the consent and ad answers at once
 * and begins listening for popups, and AfterFrame then looks at what is up and queues presses for
 * the start of a frame. Listeners count showings, and comparing that count with the last one
 * handled gives each showing at most one answer, even when the same object is shown again.
 */
#include "app/ScriptedAnswers.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ads/AdScreen.h"
#include "engine/ads/TestAd.h"
#include "engine/services/SocialLogin.h"
#include "engine/ui/InputField.h"
#include "game/popup/PopupManager.h"
#include "game/popup/PromptPopup.h"
#include "game/text/DialogueBoxManager.h"
#include "scenes/PersistentOverlay.h"

const char* const kAnswerUsage =
    "[--answer \"TITLE=BUTTON\"]... [--prompt TEXT] [--choose L,R,...] [--social accept|refuse]"
    " [--ads watch|close|fail]";

namespace {

// "L,R,R": one letter per choice, either case.
bool parseChoices(const std::string& text, std::vector<ChoiceSide>& out) {
    // Starting empty lets a later --choose replace an earlier one. For "L,R" the first piece is
    // "L", start becomes 2 and the rest is "R". Empty text or a trailing comma leaves an empty
    // piece, which matches no letter and fails.
    out.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string letter = text.substr(start, comma == std::string::npos ? comma : comma - start);
        if (letter == "L" || letter == "l")
            out.push_back(ChoiceSide::Left);
        else if (letter == "R" || letter == "r")
            out.push_back(ChoiceSide::Right);
        else
            return false;
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

}  // namespace

// Returns true for an option of its own even when the value is bad, so the caller has to look at
// `error` too. On success i is left on the value, not after it.
bool ParseAnswerOption(const std::vector<std::string>& args, std::size_t& i, AnswerOptions& options,
                       std::optional<std::string>& error) {
    const std::string& a = args[i];
    if (a == "--answer") {
        const std::size_t eq = i + 1 < args.size() ? args[i + 1].find('=') : std::string::npos;
        // A missing argument and a missing '=' both arrive here as npos. The split is at the first
        // '=', so "Exit=A=B" names the button "A=B", while "Exit=" is refused for lacking one.
        if (eq == std::string::npos || eq + 1 == args[i + 1].size()) {
            error = "--answer needs \"TITLE=BUTTON\"";
            return true;
        }
        const std::string& v = args[++i];
        options.popupAnswers.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        return true;
    }
    if (a == "--choose") {
        if (i + 1 >= args.size() || !parseChoices(args[i + 1], options.choices))
            error = "--choose needs the letters L or R separated by commas";
        else
            ++i;
        return true;
    }
    if (a == "--social") {
        // A missing value becomes an empty string and fails the check below like a wrong word.
        const std::string answer = i + 1 < args.size() ? args[i + 1] : std::string();
        if (answer != "accept" && answer != "refuse") {
            error = "--social needs accept or refuse";
            return true;
        }
        options.socialAccept = answer == "accept";
        ++i;
        return true;
    }
    if (a == "--ads") {
        const std::string value = i + 1 < args.size() ? args[i + 1] : "";
        if (value == "watch")
            options.ads = AdsAnswer::Watch;
        else if (value == "close")
            options.ads = AdsAnswer::Close;
        else if (value == "fail")
            options.ads = AdsAnswer::Fail;
        else
            error = "--ads needs watch, close or fail";
        if (!error)
            ++i;
        return true;
    }
    if (a == "--prompt") {
        if (i + 1 >= args.size())
            error = "--prompt needs a text";
        else
            options.promptText = args[++i];
        return true;
    }
    return false;
}

ScriptedAnswers::ScriptedAnswers(engine::Engine& engine, AnswerOptions options)
    : engine(engine), options(std::move(options)) {
    // The stand-in asks as the real service's dialog would, and gets its answer a frame later.
    if (const std::optional<bool> accept = this->options.socialAccept)
        engine::LocalSocialLogin::Shared().SetConsentHandler(
            [granted = *accept](const std::vector<std::string>&, std::function<void(bool)> answer) {
                answer(granted);
            });
    if (this->options.ads) {
        const AdsAnswer ads = *this->options.ads;
        // Fail works through the fill switch; the screen's answer is then WatchToEnd, which has no
        // ad to act on.
        engine::ads::SetAllTestAdsFill(ads != AdsAnswer::Fail);
        engine::ads::AdScreen::Current().SetAnswer(
            ads == AdsAnswer::Close ? engine::ads::AdAnswer::CloseEarly : engine::ads::AdAnswer::WatchToEnd);
    }
    // Without a popup manager the popup part stays idle, but AfterFrame can still answer choices.
    PopupManager* manager = PopupManager::Instance();
    if (!manager)
        return;
    shownListener = manager->PopupShown.Add([this](Popup& popup) {
        current = engine::Handle<Popup>(&popup);
        ++showing;
    });
    // A popup that was up before the listener was added counts as showing 1. handledShowing is
    // still 0, so it gets its answer too.
    if (Popup* popup = manager->ActivePopup()) {
        current = engine::Handle<Popup>(popup);
        showing = 1;
    }
}

ScriptedAnswers::~ScriptedAnswers() {
    if (options.socialAccept)
        engine::LocalSocialLogin::Shared().SetConsentHandler(nullptr);
    if (PopupManager* manager = PopupManager::Instance())
        manager->PopupShown.Remove(shownListener);
    if (DialogueBoxManager* manager = boxes.Get())
        manager->BoxShown.Remove(boxListener);
}

void ScriptedAnswers::AfterFrame() {
    answerPopup();
    answerChoice();
}

void ScriptedAnswers::answerChoice() {
    if (options.choices.empty())
        return;
    if (!boxes) {
        // The story scene's boxes; a later story scene has boxes of its own.
        DialogueBoxManager* manager = engine.FindObjectOfType<DialogueBoxManager>();
        if (!manager)
            return;
        boxes = manager;
        boxListener = manager->BoxShown.Add([this](DialogueBox& box, const DialogueContents&) {
            if (dynamic_cast<ChoiceDialogueBox*>(&box))
                ++choiceShowing;
        });
    }
    auto* box = dynamic_cast<ChoiceDialogueBox*>(boxes->ActiveBox());
    // Nothing is marked as handled while the box refuses presses or the overlay catches taps, so
    // the next call tries again.
    if (!box || handledChoice == choiceShowing || !box->CanBePressed() || PersistentOverlay::CatchesTaps())
        return;
    handledChoice = choiceShowing;
    // With L,R the indexes run 0, 1, 1, 1: left once, then right for each later choice. The list
    // is not empty here, so size() - 1 cannot wrap.
    const ChoiceSide side = options.choices[std::min(choicesMade, options.choices.size() - 1)];
    ++choicesMade;
    // The box may be destroyed before the queued action runs, so a handle is captured instead of
    // the pointer.
    engine::Handle<ChoiceDialogueBox> target(box);
    engine.QueueFrameStartAction([target, side] {
        if (ChoiceDialogueBox* b = target.Get())
            b->Press(side);
    });
}

void ScriptedAnswers::answerPopup() {
    Popup* popup = current.Get();
    // A popup that cannot be pressed yet leaves handledShowing alone and is looked at again after
    // the next frame.
    if (!popup || handledShowing == showing || popup != PersistentOverlay::PressablePopup())
        return;
    handledShowing = showing;
    // Of the answers for this title, the first that names one of its buttons: a chapter's popup offers
    // "Replay" once and "Continue" later.
    const auto& buttons = popup->Buttons();
    auto forTitle = [&](const auto& a) { return a.first == popup->Title(); };
    auto answer = std::find_if(options.popupAnswers.begin(), options.popupAnswers.end(), [&](const auto& a) {
        return forTitle(a) && std::find(buttons.begin(), buttons.end(), a.second) != buttons.end();
    });
    // No answer fits a button, so the first one for the title is taken; unless a prompt's text
    // settles it, the check further down logs the mismatch.
    if (answer == options.popupAnswers.end())
        answer = std::find_if(options.popupAnswers.begin(), options.popupAnswers.end(), forTitle);
    if (auto* prompt = dynamic_cast<PromptPopup*>(popup);
        prompt && options.promptText && prompt->inputField) {
        prompt->inputField->SetText(*options.promptText);
        // The text is typed in either way. Without an answer for the title the prompt is
        // confirmed; with one, the code goes on to press the named button.
        if (answer == options.popupAnswers.end()) {
            engine::Handle<Popup> target(popup);
            engine.QueueFrameStartAction([target] {
                if (Popup* p = target.Get())
                    p->PressConfirm();
            });
            return;
        }
    }
    if (answer == options.popupAnswers.end())
        return;
    if (std::find(buttons.begin(), buttons.end(), answer->second) == buttons.end()) {
        engine::Log::Warning("The popup '" + popup->Title() + "' has no button '" + answer->second + "'");
        return;
    }
    engine::Handle<Popup> target(popup);
    std::string button = answer->second;
    engine.QueueFrameStartAction([target, button] {
        if (Popup* p = target.Get())
            p->Press(button);
    });
}
