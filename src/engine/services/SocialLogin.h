#pragma once
// The social-login service the game links accounts with: initialise, report app activation, log in
// with read permissions, the current access token's user ID, log out. `SocialLogin::Current()` is the
// one the game calls; by default it is a `LocalSocialLogin`, a stand-in that behaves like the real
// service's test mode. It never talks to the network and knows nothing of the game's accounts.

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct SocialLoginResult {
    bool cancelled = false;
    std::string error;  // empty when the login went through or was cancelled
};

class SocialLogin {
public:
    using InitCallback = std::function<void()>;
    using LoginCallback = std::function<void(const SocialLoginResult&)>;

    virtual ~SocialLogin() = default;

    // The callback runs once initialisation has finished, whether or not it worked.
    virtual void Init(InitCallback onInitComplete) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    // Asks the player to grant the permissions; the callback runs once they answered.
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          LoginCallback callback) = 0;
    virtual bool IsLoggedIn() const = 0;
    // The user ID of the current access token; empty when nobody is logged in.
    virtual std::string CurrentUserID() const = 0;
    virtual void LogOut() = 0;

    // The service in use: the one set last, else a process-wide stand-in.
    static SocialLogin& Current();
    // Nothing restores the stand-in.
    static void SetCurrent(SocialLogin* service);
};

// The stand-in. Its answers come a frame later, as the real service's do, through the current engine's
// frame-start actions (at once without an engine). Whether the player grants a login is asked of the
// consent handler: the desktop player shows a dialog, the runner answers as its command line says.
// Without a handler every login is cancelled. A granted login logs in as the SOCIAL_LOGIN_USER_ID
// setting, or as a test user of its own (the same one for the whole process) when that is empty.
class LocalSocialLogin : public SocialLogin {
public:
    // Gets the permissions asked for and must call `answer` once, now or later, with the decision.
    using ConsentHandler =
        std::function<void(const std::vector<std::string>& permissions, std::function<void(bool)> answer)>;

    void Init(InitCallback onInitComplete) override;
    bool IsInitialized() const override { return initialized; }
    void ActivateApp() override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  LoginCallback callback) override;
    bool IsLoggedIn() const override { return !userID.empty(); }
    std::string CurrentUserID() const override { return userID; }
    void LogOut() override;

    void SetConsentHandler(ConsentHandler handler) { consent = std::move(handler); }
    // Test mode: initialisation fails, or a granted login reports an error instead of logging in.
    void SetInitFails(bool fails) { initFails = fails; }
    void SetLoginFails(bool fails) { loginFails = fails; }
    // Forgets everything but its test user: not initialised, nobody logged in, no handler, no failures.
    void Reset();

    int Activations() const { return activations; }
    // The permissions of the last login asked for.
    const std::vector<std::string>& LastPermissions() const { return lastPermissions; }

    // The process-wide stand-in (what Current() gives unless another service was set).
    static LocalSocialLogin& Shared();

private:
    std::string testUserID();

    bool initialized = false;
    bool initFails = false;
    bool loginFails = false;
    std::string userID;
    std::string generatedUserID;
    int activations = 0;
    std::vector<std::string> lastPermissions;
    ConsentHandler consent;
};

}  // namespace engine
