#include "app/ScriptedAnswers.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/InputField.h"
#include "game/popup/PopupManager.h"
#include "game/popup/PromptPopup.h"

const char* const kAnswerUsage = "[--answer \"TITLE=BUTTON\"]... [--prompt TEXT]";

bool ParseAnswerOption(const std::vector<std::string>& args, std::size_t& i, AnswerOptions& options,
                       std::optional<std::string>& error) {
    const std::string& a = args[i];
    if (a == "--answer") {
        const std::size_t eq = i + 1 < args.size() ? args[i + 1].find('=') : std::string::npos;
        if (eq == std::string::npos || eq + 1 == args[i + 1].size()) {
            error = "--answer needs \"TITLE=BUTTON\"";
            return true;
        }
        const std::string& v = args[++i];
        options.popupAnswers.emplace_back(v.substr(0, eq), v.substr(eq + 1));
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
    PopupManager* manager = PopupManager::Instance();
    if (!manager)
        return;
    shownListener = manager->PopupShown.Add([this](Popup& popup) {
        current = engine::Handle<Popup>(&popup);
        ++showing;
    });
    if (Popup* popup = manager->ActivePopup()) {
        current = engine::Handle<Popup>(popup);
        showing = 1;
    }
}

ScriptedAnswers::~ScriptedAnswers() {
    if (PopupManager* manager = PopupManager::Instance())
        manager->PopupShown.Remove(shownListener);
}

void ScriptedAnswers::AfterFrame() {
    Popup* popup = current.Get();
    if (!popup || handledShowing == showing || !popup->CanBePressed())
        return;
    handledShowing = showing;
    if (auto* prompt = dynamic_cast<PromptPopup*>(popup); prompt && options.promptText && prompt->inputField)
        prompt->inputField->SetText(*options.promptText);
    auto answer = std::find_if(options.popupAnswers.begin(), options.popupAnswers.end(),
                               [&](const auto& a) { return a.first == popup->Title(); });
    if (answer == options.popupAnswers.end())
        return;
    const auto& buttons = popup->Buttons();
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
