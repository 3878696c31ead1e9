/*
 * Exercises the HTTP transport against small servers run by the test itself. A typical test points
 * the settings at a peer, creates the frames, starts a call and steps until a callback has
 * recorded something in an Outcome. Replies go to the done callback unless their body is a JSON
 * object with a nonzero status code, and in that case neither callback runs: an alert is shown and
 * the player returns to login. Transport failures go to the error callback, or to done when there
 * is none.
 */
#include "game/server/APICaller.h"

#include <gtest/gtest.h>

#include "ServerTestSupport.h"

using namespace servertest;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Keeps every delivery in a list rather than just the last, so a callback that runs twice, or both
// callbacks running, shows up in the comparisons.
struct Outcome {
    std::vector<std::string> done;
    std::vector<std::string> errors;
    bool Any() const { return !done.empty() || !errors.empty(); }
};

// Calls the transport and records what each callback got.
void call(Outcome& outcome, APICall apiCall, bool withErrorCallback = true) {
    // Stays an empty function when no error callback is wanted, which is how the transport is told
    // to use done for errors.
    APICaller::ErrorCallback onError;
    if (withErrorCallback)
        onError = [&outcome](const std::string& e) { outcome.errors.push_back(e); };
    APICaller::Instance()->CallAPI(
        std::move(apiCall), [&outcome](const std::string& t) { outcome.done.push_back(t); }, onError);
}

TEST(APICaller, DeliversEveryReplyThatFlagsNoServerErrorUnchanged) {
    // None of these bodies yields a nonzero code: the array is not an object, "abc" is not a
    // number, and result_code is a different member from status_code. The HTTP status does not
    // matter either, so the 500 and the 404 count as successes and their bodies arrive as they
    // are, even the empty one.
    const std::pair<Peer::Reply, const char*> cases[] = {
        {{R"({"status_code": 0, "result": "ok"})", 200}, "status 0"},
        {{R"([{"status_code": 101}])", 200}, "an array, even one holding an error code"},
        {{"<html>not json</html>", 200}, "text that is not JSON"},
        {{R"({"result": "boom"})", 500}, "an HTTP error status"},
        {{"", 404}, "an empty 404"},
        {{R"({"status_code": "abc"})", 200}, "a code that is not a number"},
        {{R"({"result": {"key": 15}, "result_code": 200})", 200}, "a result object"},
    };
    for (const auto& [reply, what] : cases) {
        LogCapture log;
        // Lambdas take copies of the bindings, which not every compiler lets them capture.
        Peer peer([&, sent = reply](const SeenRequest&) { return sent; });
        UseServer(peer.Base());
        Frames f;
        Outcome outcome;
        // Built after UseServer, because the URL takes its base from the current settings.
        const std::string url = APICaller::RequestURL("v1/x");
        call(outcome, APICall(url, engine::FormFields{{"a", "1"}}));
        ASSERT_TRUE(f.StepUntil([&] { return outcome.Any(); })) << what;
        EXPECT_EQ(outcome.done, std::vector<std::string>{reply.body}) << what;
        EXPECT_TRUE(outcome.errors.empty()) << what;
        EXPECT_TRUE(log.Contains(LogLevel::Info, "APIcaller : Doing API Call - " + url)) << what;
        EXPECT_TRUE(log.Contains(LogLevel::Info, "APIcaller : APICall " + url + ", success : " + reply.body))
            << what;
    }
}

TEST(APICaller, PostsTheFormAndGetsWithoutOne) {
    LogCapture log;
    Peer peer([](const SeenRequest&) { return Peer::Reply{"{}"}; });
    UseServer(peer.Base());
    Frames f;
    Outcome outcome;
    // The fields are deliberately not in alphabetical order, and one value holds a two-byte UTF-8
    // character, a space and an ampersand. The peer must see the same order and the same bytes
    // after form encoding and decoding.
    call(outcome,
         APICall(APICaller::RequestURL("v1/post"), engine::FormFields{{"z", "1"}, {"a", "\xc3\xa9 &"}}));
    call(outcome, APICall(APICaller::RequestURL("v1/get"), std::nullopt));
    ASSERT_TRUE(f.StepUntil([&] { return outcome.done.size() == 2; }));
    auto seen = peer.Requests();
    // Both calls are under way together, so they may reach the peer in either order. Sorting by
    // descending path puts v1/post at index 0 and v1/get at index 1.
    std::sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.path > b.path; });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].form, (engine::FormFields{{"z", "1"}, {"a", "\xc3\xa9 &"}}));
    EXPECT_EQ(seen[1].method, "GET");
}

TEST(APICaller, AnOfflineCallReportsTheErrorTextToTheErrorCallbackOrElseToDone) {
    for (bool withErrorCallback : {true, false}) {
        LogCapture log;
        engine::RawListener closed(/*listening=*/false);
        UseServer(closed.Url());
        Frames f;
        Outcome outcome;
        const std::string url = APICaller::RequestURL("v1/x");
        call(outcome, APICall(url, engine::FormFields{}), withErrorCallback);
        ASSERT_TRUE(f.StepUntil([&] { return outcome.Any(); }));
        const auto& delivered = withErrorCallback ? outcome.errors : outcome.done;
        const auto& untouched = withErrorCallback ? outcome.done : outcome.errors;
        ASSERT_EQ(delivered.size(), 1u);
        // The wording of the error is left open; it only has to be non-empty and the same text
        // that the log line carries.
        EXPECT_FALSE(delivered[0].empty());
        EXPECT_TRUE(untouched.empty());
        EXPECT_TRUE(
            log.Contains(LogLevel::Warning, "APIcaller : APICall " + url + ", error : " + delivered[0]));
    }
}

TEST(APICaller, ARequestThatNeverCompletesFailsAfterTheStallLimit) {
    LogCapture log;
    // This listener accepts the role of a server that never answers, so only the two-second stall
    // limit can end the call.
    engine::RawListener silent;
    UseServer(silent.Url(), /*stallSeconds=*/2);
    Frames f(0.25);
    Outcome outcome;
    call(outcome, APICall(APICaller::RequestURL("v1/x"), engine::FormFields{}));
    ASSERT_TRUE(f.StepUntil([&] { return outcome.Any(); }, 40));
    EXPECT_EQ(outcome.errors.size(), 1u);
    // Guards against giving up early: an immediate connection error would also fill errors, but
    // before two seconds had passed.
    EXPECT_GE(f.h.engine().unscaledTime(), 2.0);
}

TEST(APICaller, LogsRepliesWithTheirTokensRedacted) {
    LogCapture log;
    // The same token travels in the query, the form and the reply, so each of these ways into the
    // log is covered. The callback still has to get the real token, since redaction applies to the
    // log text only.
    Peer peer([](const SeenRequest&) { return Peer::Reply{R"({"user_id":"u1","token":"s3cr3t-t0ken"})"}; });
    UseServer(peer.Base());
    Frames f;
    Outcome outcome;
    const std::string url = APICaller::RequestURL("v1/x?token=s3cr3t-t0ken");
    call(outcome, APICall(url, engine::FormFields{{"token", "s3cr3t-t0ken"}}));
    ASSERT_TRUE(f.StepUntil([&] { return outcome.Any(); }));
    EXPECT_EQ(outcome.done, std::vector<std::string>{R"({"user_id":"u1","token":"s3cr3t-t0ken"})"});
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("s3cr3t-t0ken"), std::string::npos) << line.text;
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Info, R"(success : {"user_id":"u1","token":"***"})"));
}

TEST(APICaller, ReadsTheServerErrorCodeOfObjectsOnly) {
    // Zero stands for "no error" as well as for "no readable code". A numeric string such as "102"
    // counts as 102 and negative codes are kept, but 1.5 is not cut down to 1; it reads as 0.
    const std::pair<const char*, int> cases[] = {
        {R"({"status_code": 101})", 101}, {R"({"status_code": "102"})", 102},
        {R"({"status_code": 0})", 0},     {R"({"status_code": -4})", -4},
        {R"([{"status_code": 101}])", 0}, {"nope", 0},
        {R"({"status_code": 1.5})", 0},   {R"({"result": {"a": 1}, "status_code": 7})", 7},
    };
    for (const auto& [body, code] : cases)
        EXPECT_EQ(APICaller::ReadStatusCode(body), code) << body;
}

}  // namespace

namespace {

TEST(APICallerServerError, ShowsTheAlertByCodeAndGoesBackToLoginWithoutCallingBack) {
    const std::pair<int, const char*> cases[] = {
        {101, "Seems you are disconnected from the network! Please Login again!"},
        {102, "The server is under maintenace!"},
        {7, "Something went wrong! Please reset your game"},
    };
    for (const auto& [code, text] : cases) {
        LogCapture log;
        const std::string body = R"({"result": "no", "status_code": )" + std::to_string(code) + "}";
        Peer peer([&](const SeenRequest&) { return Peer::Reply{body}; });
        UseServer(peer.Base());
        Frames f;
        Overlays overlays(f.h.engine());
        engine::Engine& eng = f.h.engine();
        f.h.Step();
        // A dialog that waits behind another is dropped; the one showing stays.
        AlertPopup::ShowDefault({"Earlier", "showing", "Fine", nullptr});
        AlertPopup::ShowDefault({"Queued", "waiting", "Fine", nullptr});
        Outcome outcome;
        bool replied = false;
        // Neither callback runs for a server error, so this event is the test's only direct sign
        // that the reply has arrived.
        APICaller::Instance()->ReplyReceived.Add([&, code = code](const APICall&, const APIReply& r) {
            replied = true;
            EXPECT_EQ(r.status_code, code);
        });
        call(outcome, APICall(APICaller::RequestURL("v1/x"), engine::FormFields{}));
        ASSERT_TRUE(f.StepUntil([&] { return replied; }));
        f.h.Step();
        // Two dialogs were shown earlier, one visible and one waiting. A count of 1 here means the
        // waiting one was removed and the server's alert took its place, rather than joining it,
        // which would give 2.
        EXPECT_EQ(overlays.popups->QueuedCount(), 1u) << "only the server's alert waits now";
        ASSERT_TRUE(f.StepUntil([&] { return overlays.Alert() != nullptr; }));
        EXPECT_EQ(overlays.Alert()->Title(), "Earlier");
        overlays.Alert()->Press("Fine");
        ASSERT_TRUE(f.StepUntil([&] { return overlays.Alert() && overlays.Alert()->Title() == "Opps"; }));
        Popup* alert = overlays.Alert();
        EXPECT_EQ(alert->Content(), text) << code;
        EXPECT_EQ(alert->Buttons(), std::vector<std::string>{"Okay"});
        EXPECT_EQ(overlays.popups->QueuedCount(), 0u);

        // Nothing moves until "Okay"; then the picture and the icon, and one second later the scene change.
        f.h.Step(120);
        EXPECT_FALSE(overlays.bar->ShowingIcon());
        alert->Press("Okay");
        const double pressedAt = eng.time();
        f.h.Step();
        EXPECT_TRUE(overlays.bar->ShowingIcon());
        EXPECT_TRUE(overlays.bar->ShowingImage());
        ASSERT_TRUE(f.StepUntil([&] { return eng.FindObject("LoginPage") != nullptr; }, 300));
        // The small tolerance absorbs rounding in the summed frame times.
        EXPECT_GE(eng.time() - pressedAt, 2.0 - 1e-9) << "one second, then the loader's own second";
        EXPECT_EQ(eng.ActiveScene()->Name(), "Login");
        EXPECT_FALSE(LoadingBar::IsLoading());
        EXPECT_FALSE(overlays.bar->AllowShowBar());
        // Checked at the very end, after the scene change, so that a late callback would be caught
        // too.
        EXPECT_FALSE(outcome.Any());
        EXPECT_FALSE(log.ContainsSubstring(LogLevel::Info, ", success : "));
    }
}

}  // namespace
