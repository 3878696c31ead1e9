#pragma once
// The waitable server steps of the game's flows. Each operation starts its request when it is made,
// decodes the reply, writes what it learned into the account, configuration or catalogue, and sets its
// flags; a task waits on it by awaiting it and reads the flags afterwards. Operations show nothing and
// never retry: the flow decides. A reply the transport takes as a server-side error never reaches the
// operation, which then never finishes. Dropping an operation early is safe: its reply is ignored.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "game/account/ChapterStatus.h"
#include "game/account/KeyValuePair.h"
#include "game/server/APICaller.h"

class PlayerAccount;

// apiDone and the waiting protocol: waiting goes on until the operation has finished, whatever the outcome.
class ServerOperation : public engine::Waitable {
public:
    ServerOperation(const ServerOperation&) = delete;
    ServerOperation& operator=(const ServerOperation&) = delete;
    ~ServerOperation() override = default;

    bool KeepWaiting() override { return !apiDone; }
    bool Done() const { return apiDone; }

protected:
    ServerOperation() : life(std::make_shared<ServerOperation*>(this)) {}

    // A callback that runs `handler` on this operation while it lives, and does nothing after.
    template <class Op>
    std::function<void(const std::string&)> bind(void (Op::*handler)(const std::string&)) {
        std::weak_ptr<ServerOperation*> weak = life;
        return [weak, handler](const std::string& text) {
            if (auto alive = weak.lock())
                (static_cast<Op*>(*alive)->*handler)(text);
        };
    }

    bool apiDone = false;

private:
    std::shared_ptr<ServerOperation*> life;
};

// An operation on one endpoint: a transport failure logs its text and finishes it as failed.
class EndpointOperation : public ServerOperation {
public:
    bool apiSuccess = false;

protected:
    void onError(const std::string& error);
};

class Operation_CheckGameVersion : public EndpointOperation {
public:
    Operation_CheckGameVersion();

    bool serverAvailable = true;
    bool versionSupported = true;

    // Whether `application` is at least `required`, comparing the three dot-separated parts as numbers;
    // a part that is missing or not a number ends the comparison as supported.
    static bool VersionSupported(std::string_view application, std::string_view required);

private:
    void onReply(const std::string& text);
};

class Operation_Login : public ServerOperation {
public:
    Operation_Login(const std::string& userID, const std::string& facebookID);
    ~Operation_Login() override;

    bool loginSuccess = false;

private:
    void finish(bool success);
    void unsubscribe();

    engine::Handle<PlayerAccount> account;
    engine::ListenerId successListener = 0;
    engine::ListenerId failedListener = 0;
};

class Operation_GetGameConfigs : public EndpointOperation {
public:
    Operation_GetGameConfigs(const std::string& userID, const std::string& token);

private:
    void onReply(const std::string& text);
};

class Operation_GetBookList : public EndpointOperation {
public:
    Operation_GetBookList(const std::string& userID, const std::string& token);

private:
    void onReply(const std::string& text);
};

// The operations whose reply is a result and a result code. The code does not decide apiSuccess: any
// reply that decodes counts, and the caller looks at resultCode where it matters.
class ResultOperation : public EndpointOperation {
public:
    std::string result;
    std::int32_t resultCode = 0;

protected:
    void onReply(const std::string& text);
};

class Operation_StartChapter : public ResultOperation {
public:
    Operation_StartChapter(const std::string& userID, const std::string& token, std::int32_t book_id,
                           std::int32_t chapter_id);
};

class Operation_RestartChapter : public ResultOperation {
public:
    Operation_RestartChapter(const std::string& userID, const std::string& token, std::int32_t book_id,
                             std::int32_t chapter_id);
};

class Operation_CompleteChapter : public ResultOperation {
public:
    Operation_CompleteChapter(const std::string& userID, const std::string& token, std::int32_t book_id,
                              std::int32_t chapter_id, bool doubleUp);
};

class Operation_SaveChapter : public ResultOperation {
public:
    // The request carries the record's values as they are now; keys may be nothing.
    Operation_SaveChapter(const std::string& userID, const std::string& token, const ChapterStatus& status,
                          const std::vector<KeyValuePair>* keys);
};

class Operation_GetDailyReward : public EndpointOperation {
public:
    Operation_GetDailyReward(const std::string& userID, const std::string& token);

    // The reply's result_code (200: granted), or 0 when no reply decoded: a refusal tells apart from a
    // failed request.
    std::int32_t resultCode = 0;

private:
    void onReply(const std::string& text);
};
