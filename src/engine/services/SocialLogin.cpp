/*
 * Runs a login as a chain: the request goes to the consent handler, its first answer is queued
 * through later, and the queued action settles the result and calls back. Init takes the same
 * queue, while LogOut and Reset act at once. The fail switches and the initialised flag are read
 * when the queued action runs, so a change made in between counts.
 */
#include "engine/services/SocialLogin.h"

#include <random>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace engine {

namespace {

SocialLogin* currentService = nullptr;

// The real service answers from its own machinery, never inside the call; so does the stand-in.
void later(std::function<void()> action) {
    if (Engine* engine = Engine::Current())
        engine->QueueFrameStartAction(std::move(action));
    else
        action();
}

}  // namespace

SocialLogin& SocialLogin::Current() {
    return currentService ? *currentService : LocalSocialLogin::Shared();
}

void SocialLogin::SetCurrent(SocialLogin* service) {
    currentService = service;
}

LocalSocialLogin& LocalSocialLogin::Shared() {
    static LocalSocialLogin shared;
    return shared;
}

void LocalSocialLogin::Init(InitCallback onInitComplete) {
    // The action holds a plain `this`, so the object has to outlive it; the shared instance lives
    // until the process ends.
    later([this, onInitComplete = std::move(onInitComplete)] {
        if (initFails)
            Log::Warning("Social login: initialisation failed");
        else
            initialized = true;
        if (onInitComplete)
            onInitComplete();
    });
}

void LocalSocialLogin::ActivateApp() {
    if (initialized)
        ++activations;
}

void LocalSocialLogin::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                                LoginCallback callback) {
    lastPermissions = permissions;
    auto finish = [this, callback = std::move(callback)](bool granted) {
        later([this, callback, granted] {
            SocialLoginResult result;
            // The order decides which outcome is reported: missing initialisation comes before a
            // refusal, and a refusal before the failure switch. Only the last branch touches
            // userID, so an unsuccessful attempt keeps an earlier login.
            if (!initialized) {
                result.error = "not initialised";
            } else if (!granted) {
                result.cancelled = true;
            } else if (loginFails) {
                result.error = "login failed";
            } else {
                userID = testUserID();
            }
            if (!result.error.empty())
                Log::Warning("Social login: " + result.error);
            if (callback)
                callback(result);
        });
    };
    if (!consent) {
        finish(false);
        return;
    }
    // The handler may answer more than once by mistake; only the first answer counts.
    auto answered = std::make_shared<bool>(false);
    // Both captures are copied into the handler's function, so it can answer after this call has
    // returned; copies of it share the one flag.
    consent(permissions, [finish, answered](bool granted) {
        if (*answered)
            return;
        *answered = true;
        finish(granted);
    });
}

void LocalSocialLogin::LogOut() {
    userID.clear();
}

void LocalSocialLogin::Reset() {
    initialized = false;
    initFails = false;
    loginFails = false;
    userID.clear();
    activations = 0;
    lastPermissions.clear();
    consent = nullptr;
}

std::string LocalSocialLogin::testUserID() {
    std::string configured = Settings::Current().GetString("SOCIAL_LOGIN_USER_ID");
    if (!configured.empty())
        return configured;
    if (generatedUserID.empty()) {
        // Numeric, as the service's user IDs are, and long enough not to meet another test user's.
        std::random_device seed;
        std::mt19937_64 random(seed());
        std::uniform_int_distribution<int> digit(0, 9);
        // A leading 1 and 15 random digits make 16 characters, with no zero in front.
        generatedUserID = "1";
        for (int i = 0; i < 15; ++i)
            generatedUserID += static_cast<char>('0' + digit(random));
    }
    return generatedUserID;
}

}  // namespace engine
