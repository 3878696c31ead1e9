/*
 * Runs the start-up page as coroutine tasks that wait frame by frame on popups, server operations
 * and callbacks. Start launches the version check as a task of its own, while a press of the start
 * button launches LoginFlow, which awaits the first start, the login and the hand-over in turn.
 * Those steps pass their results through flowUserID, flowSocialID and prologue, and a step that
 * clears flowGoesOn keeps the later ones from running. isLoggingIn blocks a second login task, and
 * a player's refusal resets it through endLoginFlow.
 */
#include "game/startup/LoginPage.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/services/Browser.h"
#include "engine/services/SocialLogin.h"
#include "engine/ui/FadeGroup.h"
#include "engine/ui/RichTextLabel.h"
#include "engine/ui/UITweens.h"
#include "game/account/GameStatus.h"
#include "game/account/PlayerAccount.h"
#include "game/content/AssetBundleManager.h"
#include "game/content/LoadingBar.h"
#include "game/content/SceneLoader.h"
#include "game/core/GameTrace.h"
#include "game/popup/AlertPopup.h"
#include "game/popup/ModalPopup.h"
#include "game/popup/NetworkAlert.h"
#include "game/popup/PopupManager.h"
#include "game/server/ServerOperations.h"
#include "game/stage/SoundManager.h"

namespace {

constexpr const char* kOkay = "Okay";
constexpr const char* kNo = "No";

// What a flow waits for; shared, as an answer may come after the flow is gone.
struct Answer {
    // The waiting loops poll this one; positive means something only once it is true.
    bool given = false;
    bool positive = false;
};
struct SocialAnswer {
    // Set when the login attempt is over, whether it worked or not; an empty userID then means
    // that nobody is logged in.
    bool received = false;
    std::string userID;
};
struct DownloadSize {
    // Kept apart from bytes because 0 and -1 are both real replies and cannot stand for "no reply
    // yet".
    bool known = false;
    std::int64_t bytes = 0;
};

// Shows a popup of the scene, or the default two-button dialog for none, and gives the answer to wait on.
std::shared_ptr<Answer> ask(ModalPopup* scenePopup, std::string title, std::string text, std::string positive,
                            std::string negative) {
    // Both handlers hold their own reference, so a press after the waiting task has gone still
    // writes to live memory.
    auto answer = std::make_shared<Answer>();
    ModalPopup::parameter param{std::move(title),
                                std::move(text),
                                std::move(positive),
                                std::move(negative),
                                [answer] {
                                    *answer = {true, true};
                                },
                                [answer] {
                                    *answer = {true, false};
                                }};
    if (!scenePopup)
        ModalPopup::ShowDefault(param);
    else if (PopupManager* manager = PopupManager::Instance())
        manager->ShowPopup(PopupSource(scenePopup), param);
    return answer;
}

void showAlert(std::string text, std::function<void()> onOkay) {
    AlertPopup::ShowDefault({NetworkAlert::Title, std::move(text), kOkay, std::move(onOkay)});
}

}  // namespace

std::string LoginPage::ConsentText(std::int64_t bytes) {
    // The size in MB as the 32-bit float the player sees, rounded half away from zero to one decimal. An
    // unknown size (-1) reads as nothing to download rather than as a negative size.
    const float megabytes = static_cast<float>(bytes) * 0.0009765625f * 0.0009765625f;
    // Rounding happens here and not in the format: 1,310,720 bytes are 1.25 MB, so 12.5 tenths
    // become 13 and the text says 1.3, where printing 1.25 directly would usually give 1.2.
    const double tenths = std::round(static_cast<double>(megabytes) * 10);
    // Even the largest 64-bit size, about 8.8 trillion MB, prints in 15 characters.
    char size[48];
    // For -1 the rounding yields negative zero, which this test also catches, so the text never
    // reads "-0.0". A small download such as 50,000 bytes shows as 0.0 too.
    std::snprintf(size, sizeof size, "%.1f", tenths <= 0 ? 0.0 : tenths / 10);
    return std::string("You are downloading\n") + size +
           " MB\ngame assets to play this game.\n\nPress AGREE to continue.";
}

void LoginPage::Start() {
    engine::SocialLogin& social = engine::SocialLogin::Current();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        // The callback captures nothing of the page, so it may run after the scene is gone. It
        // checks again because initialisation can end without success.
        social.Init([] {
            engine::SocialLogin& service = engine::SocialLogin::Current();
            if (service.IsInitialized())
                service.ActivateApp();
        });
    }
    startVersionCheck();
    if (SoundManager* sound = SoundManager::Instance())
        sound->ChangeBGMusic(BGM, MusicFadeSeconds);
}

void LoginPage::startVersionCheck() {
    StartTask(VersionCheckFlow());
}

// The flows keep every local at the top of their body, end by falling off it, and wait for answers
// frame by frame rather than through a predicate that shares the answer: a local of a nested block that
// lives across a wait, a return from inside one, and a temporary that owns something in a wait's
// expression are not handled soundly by every compiler that builds the game.
engine::Task LoginPage::VersionCheckFlow() {
    std::unique_ptr<Operation_CheckGameVersion> check;
    while (true) {
        // Each round needs a new operation; the assignment destroys the failed one after its alert
        // has closed.
        check = std::make_unique<Operation_CheckGameVersion>();
        co_await *check;
        if (check->apiSuccess)
            break;
        co_await NetworkAlert::doShowAndWait();
    }
    // Tested before the server state, so an outdated game during maintenance gets the update
    // notice alone.
    if (!check->versionSupported) {
        // A dead end: the player has to update.
        showAlert(UpdateText, [] { engine::Browser::OpenStorePage(); });
    } else if (!check->serverAvailable) {
        // The alert can outlive the page, and the handle then gives null. Each press starts a
        // whole new check, so the notice returns until the server is available.
        engine::Handle<LoginPage> self(this);
        showAlert(MaintenanceText, [self] {
            if (LoginPage* page = self.Get())
                page->startVersionCheck();
        });
    } else if (const std::string userID = engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_UserID);
               !userID.empty()) {
        if (engine::RichTextLabel* label = UserIDLabel.Get())
            label->SetText("ID : " + userID);
    }
}

void LoginPage::Login() {
    if (isLoggingIn)
        return;
    isLoggingIn = true;
    StartTask(LoginFlow());
}

// The stored user ID must be gone before LoginFlow starts: it reads the empty ID and so takes the
// player through doFirstStart again.
void LoginPage::NewAccount() {
    if (isLoggingIn)
        return;
    isLoggingIn = true;
    engine::PlayerPrefs::DeleteAll();
    engine::SocialLogin& social = engine::SocialLogin::Current();
    if (social.IsInitialized() && social.IsLoggedIn())
        social.LogOut();
    if (engine::RichTextLabel* label = UserIDLabel.Get())
        label->SetText("");
    StartTask(LoginFlow());
}

void LoginPage::fadeStartButton(float alpha) {
    if (engine::FadeGroup* group = StartButtonFadeGroup.Get()) {
        // Must come before the new fade: a refusal within half a second of the press would
        // otherwise leave two fades pulling the alpha in opposite directions.
        engine::Tweens().Kill(group);
        engine::TweenFade(*group, alpha, StartButtonFadeSeconds);
    }
}

void LoginPage::endLoginFlow() {
    isLoggingIn = false;
    fadeStartButton(1);
}

engine::Task LoginPage::LoginFlow() {
    fadeStartButton(0);
    // The IDs and the flag are set anew on every run, since a refused run leaves its old values in
    // the members.
    flowUserID = engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_UserID);
    flowSocialID = engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_FacebookID);
    flowGoesOn = true;
    if (flowUserID.empty())
        co_await doFirstStart();
    if (flowGoesOn)
        co_await doLoginAndConfigure();
    if (flowGoesOn)
        co_await doHandOver();
}

engine::Task LoginPage::doFirstStart() {
    std::shared_ptr<Answer> answer;
    auto social = std::make_shared<SocialAnswer>();
    engine::PlayerPrefs::SetInt("TUTORIAL_STAGE", 2);
    answer = ask(EULAPopup.Get(), EULATitle, EULAText, kOkay, kNo);
    while (!answer->given)
        co_await engine::NextFrame();
    // No user ID has been stored at this point, so the next press asks for the agreement again.
    if (!answer->positive) {
        endLoginFlow();
        flowGoesOn = false;
    } else {
        // This replaces the first answer with a new object, so the agreement's reply cannot count
        // for this question.
        answer = ask(FacebookloginPopup.Get(), SocialTitle, SocialText, kOkay, kNo);
        while (!answer->given)
            co_await engine::NextFrame();
        // Refusing here does not end the flow, nor does a service that is not initialised; the
        // login goes on with the social ID already read.
        if (answer->positive && engine::SocialLogin::Current().IsInitialized()) {
            engine::SocialLogin::Current().LogInWithReadPermissions(
                {"public_profile", "email"}, [social](const engine::SocialLoginResult&) {
                    engine::SocialLogin& service = engine::SocialLogin::Current();
                    if (service.IsLoggedIn())
                        social->userID = service.CurrentUserID();
                    // Stands outside the test so that a cancelled or failed login also ends the
                    // wait below.
                    social->received = true;
                });
            while (!social->received)
                co_await engine::NextFrame();
            if (!social->userID.empty())
                flowSocialID = social->userID;
        }
    }
}

engine::Task LoginPage::doLoginAndConfigure() {
    PlayerAccount* account = PlayerAccount::Instance();
    std::unique_ptr<Operation_Login> login;
    std::unique_ptr<Operation_GetGameConfigs> config;
    if (!account) {
        flowGoesOn = false;
    } else {
        // Only a successful login leaves this loop; each failure shows the alert and then tries
        // again with the same IDs.
        while (true) {
            LoadingBar::ShowIcon();
            login = std::make_unique<Operation_Login>(flowUserID, flowSocialID);
            co_await *login;
            LoadingBar::HideIcon();
            if (login->loginSuccess)
                break;
            co_await NetworkAlert::doShowAndWait();
        }
        // Taken from the account rather than from the flow, which sent an empty user ID on a first
        // start. Storing it before the configuration loads keeps the account if the game is closed
        // during that wait.
        engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_UserID, account->UserID());
        engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_FacebookID, account->FacebookID());
        engine::Log::Info("Logined");

        while (true) {
            LoadingBar::ShowIcon();
            // Needs the user ID and token held by the account, so it has to follow the login.
            config = std::make_unique<Operation_GetGameConfigs>(account->UserID(), account->Token());
            co_await *config;
            LoadingBar::HideIcon();
            if (config->apiSuccess)
                break;
            co_await NetworkAlert::doShowAndWait();
        }
        engine::Log::Info("config loaded");
        account->ReplayCachedSave();
        // A reply without chapter records is taken as an account with none yet, so that the prologue's
        // record can still be made.
        if (!account->BookStatusData()) {
            engine::Log::Warning("The account came without chapter records; it starts with none");
            account->ApplyAccountReply(nlohmann::json{{"bookStatusData", nlohmann::json::array()}});
        }
        // Kept in a member because doHandOver, a separate coroutine, chooses between the prologue
        // and the menu by it.
        prologue = account->GetSaveData(0, 1);
        co_await engine::Seconds(HandOverDelaySeconds);
    }
}

engine::Task LoginPage::doHandOver() {
    auto size = std::make_shared<DownloadSize>();
    std::shared_ptr<Answer> consent;
    PlayerAccount* account = PlayerAccount::Instance();
    // A record with index 0 or below leads to the prologue; index 1, or no record at all, leads to
    // the main menu.
    const bool firstPlay = prologue && prologue->chapter_index <= 0;
    // Starts as true so that a prologue with nothing to download goes ahead without a question.
    bool agreed = true;
    if (firstPlay) {
        LoadingBar::ShowIcon();
        AssetBundleManager::GetAssetBundleDownloadSize(PrologueBundle, [size](std::int64_t bytes) {
            size->bytes = bytes;
            size->known = true;
        });
        while (!size->known)
            co_await engine::NextFrame();
        // Only 0 skips the consent. An unknown size of -1 still asks, with 0.0 MB in the text.
        if (size->bytes != 0) {
            consent = ask(nullptr, ConsentTitle, ConsentText(size->bytes), "Agree", kNo);
            while (!consent->given)
                co_await engine::NextFrame();
            agreed = consent->positive;
        }
    }
    if (firstPlay && !agreed) {
        endLoginFlow();
        // Takes down the icon shown for the size query, which stays up during the consent dialog.
        LoadingBar::HideIcon();
    } else if (firstPlay) {
        engine::PlayerPrefs::SetInt("SHOWRATE", 1);
        // The icon is still up from the size query, so this branch adds just the picture and the
        // bar.
        LoadingBar::ShowImage(CoverImage);
        LoadingBar::ShowBar();
        GameStatus* status = GameStatus::Instance();
        // The chapter and its type are set before LoadScene so that they are in place when the
        // story scene starts.
        status->CurrentChapter = account ? account->GetSaveData(0, 1) : nullptr;
        status->SetCurrentChapterType(GameStatus::ChapterType::Prologue);
        GameTrace::ChapterLaunched().Invoke(0, 1,
                                            GameStatus::ChapterTypeName(GameStatus::ChapterType::Prologue));
        SceneLoader::Instance()->LoadScene("Story");
    } else {
        // isLoggingIn stays true on both ways out, so another press cannot start a second login
        // while the next scene loads.
        LoadingBar::ShowImage(CoverImage);
        LoadingBar::ShowIcon();
        LoadingBar::ShowBar();
        SceneLoader::Instance()->LoadScene("MainMenu");
    }
}
