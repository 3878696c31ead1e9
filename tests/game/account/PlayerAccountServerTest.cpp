/*
 * Runs the account's login and chapter-save code against a loopback peer whose handler scripts
 * each reply, stepping engine frames until an event, a stored key or a popup shows the outcome.
 * The login tests check which token a request carries and which event its reply raises. The save
 * tests follow a record from the account through the single cached copy in the key-value store to
 * the server's answer, and on through alert, retry and replay. The store is shared state: it is
 * passed in from outside the engine, so a test can end one run and start another on the same data.
 */
#include "game/account/PlayerAccount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/KeyValueStore.h"
#include "game/server/ServerOperations.h"
#include "game/server/ServerTestSupport.h"

using namespace servertest;
using engine::LogCapture;
using engine::LogLevel;

namespace {

// Returns the first value under the name. The marker for a missing field keeps it apart from one
// sent empty: the token tests expect "", which an omitted token would not match.
std::string field(const engine::FormFields& form, const std::string& name) {
    for (const auto& [n, v] : form)
        if (n == name)
            return v;
    return "<absent>";
}

// Counts rather than flags, so an event raised twice, or both events for one reply, fails the
// comparison.
struct LoginOutcome {
    int successes = 0;
    int failures = 0;
    std::string user_id;
};

TEST(PlayerAccountLogin, RaisesSuccessOnlyForAReplyNamingAUser) {
    struct Case {
        const char* reply;
        bool success;
    };
    // Besides the good reply: an empty ID, no ID, text that is not JSON, an array around a good
    // object, and an ID that is a number. Each of these must raise the failure event once and no
    // success.
    const Case cases[] = {
        {R"({"user_id": "u-42", "token": "t", "bookStatusData": []})", true},
        {R"({"user_id": "", "token": "t"})", false},
        {R"({"token": "t"})", false},
        {"Internal error", false},
        {R"([{"user_id": "u-42"}])", false},
        {R"({"user_id": 42})", false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Peer peer([&](const SeenRequest&) { return Peer::Reply{c.reply}; });
        UseServer(peer.Base());
        Frames f;
        // The instance is fetched again for each case, after that case's engine exists, so the
        // handlers are added to the account in use now.
        PlayerAccount* account = PlayerAccount::Instance();
        LoginOutcome outcome;
        account->loginSuccess.Add([&](PlayerAccount* sender, const loginEventArgs& args) {
            EXPECT_EQ(sender, account);
            ++outcome.successes;
            outcome.user_id = args.user_id;
        });
        account->loginFailed.Add([&](PlayerAccount*, const loginEventArgs&) { ++outcome.failures; });
        account->Login("", "fb-1");
        // Waits for either event, so a reply that raises the wrong one fails in the counts below
        // instead of running out of frames.
        ASSERT_TRUE(f.StepUntil([&] { return outcome.successes + outcome.failures > 0; })) << c.reply;
        EXPECT_EQ(outcome.successes, c.success ? 1 : 0) << c.reply;
        EXPECT_EQ(outcome.failures, c.success ? 0 : 1) << c.reply;
        if (c.success) {
            EXPECT_EQ(outcome.user_id, "u-42");
        }
    }
}

TEST(PlayerAccountLogin, SendsTheStoredTokenOfAKnownAccountAndKeepsTheNewOne) {
    LogCapture log;
    Peer peer([](const SeenRequest&) { return Peer::Reply{R"({"user_id": "u-42", "token": "fresh"})"}; });
    UseServer(peer.Base());
    Frames f;
    // No owner is stored beside the token here. The login still sends it, as the ownerless case of
    // the next test also requires.
    engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_Token, "stored");
    Operation_Login first("u-42", "");
    ASSERT_TRUE(f.StepUntil([&] { return first.Done(); }));
    EXPECT_TRUE(first.loginSuccess);
    EXPECT_EQ(engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_Token), "fresh");
    // The next login of the same account sends the token the account now holds; a first start sends none.
    Operation_Login second("u-42", "");
    // This login has no user ID, so it must send an empty token although the store holds "fresh"
    // by now.
    Operation_Login fresh("", "");
    // Both end on the first reply; the peer has seen both once it answered the later one too.
    bool answeredBoth = false;
    int replies = 0;
    // True at exactly the second reply counted from here: the first login's reply came earlier and
    // is not included. Waiting for it ensures that the peer's request list is complete before the
    // tokens are read.
    APICaller::Instance()->ReplyReceived.Add(
        [&](const APICall&, const APIReply&) { answeredBoth = ++replies == 2; });
    ASSERT_TRUE(f.StepUntil([&] { return second.Done() && fresh.Done() && answeredBoth; }));
    // The last two logins are under way together, so their requests may arrive in either order. A
    // multiset ignores the order but still counts repeats, so a token sent twice would show.
    std::multiset<std::string> tokens;
    for (const auto& seen : peer.Requests())
        for (const auto& [name, value] : seen.form)
            if (name == "token")
                tokens.insert(value);
    EXPECT_EQ(tokens, (std::multiset<std::string>{"stored", "fresh", ""}));
}

TEST(PlayerAccountLogin, AStoredTokenGoesOnlyWithTheAccountItBelongsTo) {
    // The process may end after a login stored another account's token but before the flow stored its
    // user ID; the next start then names the old account.
    struct Case {
        const char* owner;  // nullptr: stored before owners were kept
        const char* sent;
    };
    // All three log in as "u-old". A token owned by "u-old" is sent, one owned by "u-other" is
    // replaced by an empty field, and one without an owner is sent as if it belonged to the
    // account.
    const Case cases[] = {{"u-old", "stored"}, {"u-other", ""}, {nullptr, "stored"}};
    for (const Case& c : cases) {
        LogCapture log;
        Peer peer([](const SeenRequest&) { return Peer::Reply{R"({"user_id": "u-old", "token": "t"})"}; });
        UseServer(peer.Base());
        Frames f;
        engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_Token, "stored");
        // A null owner leaves the key unwritten, which is a different state from an empty owner.
        if (c.owner)
            engine::PlayerPrefs::SetString(PlayerAccount::PersistKey_TokenOwner, c.owner);
        Operation_Login login("u-old", "");
        ASSERT_TRUE(f.StepUntil([&] { return login.Done(); }));
        // Stops the test on a wrong count, because the next check indexes the first request.
        ASSERT_EQ(peer.Requests().size(), 1u);
        EXPECT_EQ(field(peer.Requests()[0].form, "token"), c.sent) << (c.owner ? c.owner : "no owner");
        // Whoever owned the old token, the owner afterwards is the account that logged in, since
        // the token has been replaced by its own.
        EXPECT_EQ(engine::PlayerPrefs::GetString(PlayerAccount::PersistKey_TokenOwner), "u-old");
    }
}

}  // namespace

namespace {

// A save server that answers every save with success until told to fail, and remembers the saves.
struct SaveServer {
    bool down = false;
    // The handler captures this object's address, so a server must stay where it was built. The
    // flag is declared first so that it has its value before the handler can read it.
    Peer peer{[this](const SeenRequest&) {
        if (down)
            return Peer::Reply{"<html>Bad gateway</html>", 502};
        return Peer::Reply{R"({"result": "ok", "result_code": 0})"};
    }};
    // Includes saves that were answered with an error, so a failed send and its retry count as
    // two. Other requests are left out by their path.
    std::vector<engine::FormFields> Saves() {
        std::vector<engine::FormFields> out;
        for (auto& seen : peer.Requests())
            if (seen.path.ends_with("book/updateBookStatus"))
                out.push_back(seen.form);
        return out;
    }
};

// A game run on a device whose store outlives it.
struct Device {
    // The store is held by pointer and must outlive the device. The account is filled straight
    // from a reply text, without a login request: user "u-1", chapter 2 of book 1 at index 3, and
    // the key "route" at "0". Later checks measure changes from these values.
    explicit Device(const std::string& base, engine::KeyValueStore& store) : frames(1.0 / 60.0, &store) {
        UseServer(base);
        account->ApplyAccountReply(nlohmann::json::parse(R"({"user_id": "u-1", "token": "tk-1",
            "bookStatusData": [{"id": 5, "book_id": 1, "chapter_id": 2, "chapter_index": 3}],
            "bookDependencyData": [{"dependency_key": "route", "dependency_value": "0"}]})"));
    }
    // Member order matters: the overlays are built on the engine inside the frames, and the
    // account is fetched once that engine exists.
    Frames frames;
    Overlays overlays{frames.h.engine()};
    PlayerAccount* account = PlayerAccount::Instance();
};

TEST(PlayerAccountSave, AHandBuiltRecordSendsNothingAndShowsNoIcon) {
    LogCapture log;
    engine::MemoryKeyValueStore store;
    SaveServer server;
    Device device(server.peer.Base(), store);
    // Equal to the account's record in every field but a separate object. The save must be ignored
    // all the same, so callers have to pass the pointer that GetSaveData gave them.
    auto copy = std::make_shared<ChapterStatus>(*device.account->GetSaveData(1, 2));
    device.account->SaveBookStatus(copy, std::vector<KeyValuePair>{{"k", "v"}});
    device.account->SaveBookStatus(nullptr);
    EXPECT_FALSE(LoadingBar::IsLoading());
    EXPECT_FALSE(store.HasKey(PlayerAccount::PersistKey_CachedSave));
    // Gives a request that was wrongly started a few frames to reach the server before the list is
    // checked.
    device.frames.h.Step(5);
    EXPECT_TRUE(server.Saves().empty());
}

TEST(PlayerAccountSave, KeysJoinTheAccountAfterSuccessAndALaterDuplicateWins) {
    LogCapture log;
    engine::MemoryKeyValueStore store;
    SaveServer server;
    Device device(server.peer.Base(), store);
    // This is the account's own record, so the edits below change it in place before it is saved.
    auto record = device.account->GetSaveData(1, 2);
    record->chapter_index = 40;
    record->game_name = "Velorath";
    // One call covers two rules: "route" comes twice with different values, and a pair with an
    // empty key sits between them.
    device.account->SaveBookStatus(record,
                                   std::vector<KeyValuePair>{{"route", "1"}, {"", "lost"}, {"route", "2"}});
    EXPECT_TRUE(device.overlays.bar->ShowingIcon());
    // Compared as exact text, field order included. The copy is written at once, before any frame
    // runs, and its user ID is the record's own empty one; the request below carries "u-1"
    // instead.
    EXPECT_EQ(store.GetString(PlayerAccount::PersistKey_CachedSave),
              R"({"id":5,"user_id":"","book_id":1,"chapter_id":2,"chapter_index":40,"complete_count":0,)"
              R"("reset_count":0,"is_completed_chapter":false,"game_name":"Velorath","create_date":"",)"
              R"("update_date":"","requiredKey":""})");
    EXPECT_EQ(device.account->GetKeyValue("route"), "0") << "not before the server accepted it";

    ASSERT_TRUE(device.frames.StepUntil([&] { return !store.HasKey(PlayerAccount::PersistKey_CachedSave); }));
    EXPECT_FALSE(device.overlays.bar->ShowingIcon());
    // Three pairs went in and one entry remains: the empty key is dropped, the later "2" beats
    // "1", and the old "0" is overwritten rather than joined by a second entry.
    EXPECT_EQ(*device.account->BookDependencyData(), (std::vector<KeyValuePair>{{"route", "2"}}));
    const auto saves = server.Saves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(field(saves[0], "user_id"), "u-1");
    EXPECT_EQ(field(saves[0], "token"), "tk-1");
    EXPECT_EQ(field(saves[0], "chapter_index"), "40");
    // The server gets the pairs as they were passed, duplicate and empty key included. They are
    // reduced on the account's side alone.
    EXPECT_EQ(
        field(saves[0], "dependency_data"),
        R"([{"dependency_key":"route","dependency_value":"1"},{"dependency_key":"","dependency_value":"lost"},)"
        R"({"dependency_key":"route","dependency_value":"2"}])");
}

TEST(PlayerAccountSave, AFailedSendAlertsRetriesOnOkayAndANewStartReplaysTheCachedCopy) {
    LogCapture log;
    engine::MemoryKeyValueStore store;
    SaveServer server;
    server.down = true;
    // Declared outside the block so that the text outlives the first device and can be compared
    // after the restart.
    std::string cached;
    {
        Device device(server.peer.Base(), store);
        auto record = device.account->GetSaveData(1, 2);
        record->chapter_index = 41;
        device.account->SaveBookStatus(record, std::vector<KeyValuePair>{{"route", "1"}});
        ASSERT_TRUE(device.frames.StepUntil([&] { return device.overlays.Alert() != nullptr; }));
        Popup* alert = device.overlays.Alert();
        EXPECT_EQ(alert->Content(), "Seems you are disconnected from the network! Please try again!");
        // The retry sends the record as it is when the player presses "Okay".
        record->chapter_index = 42;
        alert->Press("Okay");
        // The count alone could be met before the failure comes back, so it also waits for the
        // second alert, which shows that the retry has failed too.
        ASSERT_TRUE(
            device.frames.StepUntil([&] { return server.Saves().size() == 2 && device.overlays.Alert(); }));
        EXPECT_EQ(field(server.Saves()[1], "chapter_index"), "42");
        EXPECT_EQ(device.account->GetKeyValue("route"), "0");
        // The copy keeps index 41 from the moment of the save call, although the record was
        // changed to 42 and the retry sent 42.
        cached = store.GetString(PlayerAccount::PersistKey_CachedSave);
        EXPECT_NE(cached.find(R"("chapter_index":41)"), std::string::npos);
        // The game is closed here, with the alert still up.
    }
    server.down = false;
    // The first device is gone by now. This one loads the server's data again, index 3 and "route"
    // at "0", and doing so must leave the cached copy alone.
    Device restarted(server.peer.Base(), store);
    EXPECT_EQ(store.GetString(PlayerAccount::PersistKey_CachedSave), cached);
    restarted.account->ReplayCachedSave();
    ASSERT_TRUE(
        restarted.frames.StepUntil([&] { return !store.HasKey(PlayerAccount::PersistKey_CachedSave); }));
    const auto saves = server.Saves();
    // The first send, the retry and the replay.
    ASSERT_EQ(saves.size(), 3u);
    EXPECT_EQ(field(saves[2], "chapter_index"), "41");
    EXPECT_EQ(field(saves[2], "dependency_data"), "") << "the keys are not part of the cached copy";
    // The replay also updates the account's record, from 3 to the cached 41.
    EXPECT_EQ(restarted.account->GetSaveData(1, 2)->chapter_index, 41);
    EXPECT_EQ(restarted.account->GetKeyValue("route"), "0");
}

TEST(PlayerAccountSave, ASaveThatGetsThroughFirstLeavesTheCopyAndIconOfOneStillPending) {
    LogCapture log;
    engine::MemoryKeyValueStore store;
    std::atomic<bool> chapterTwoDown{true};
    Peer peer([&](const SeenRequest& seen) {
        if (chapterTwoDown && field(seen.form, "chapter_id") == "2")
            return Peer::Reply{"<html>Bad gateway</html>", 502};
        return Peer::Reply{R"({"result": "ok", "result_code": 0})"};
    });
    Device device(peer.Base(), store);
    auto stuck = device.account->GetSaveData(1, 2);
    // The account reply lists no chapter 3, yet the record returned for it can be saved like a
    // loaded one.
    auto through = device.account->GetSaveData(1, 3);
    stuck->chapter_index = 7;
    device.account->SaveBookStatus(stuck, std::vector<KeyValuePair>{{"stuck", "1"}});
    device.account->SaveBookStatus(through, std::vector<KeyValuePair>{{"through", "1"}});
    ASSERT_TRUE(device.frames.StepUntil(
        [&] { return device.overlays.Alert() && device.account->GetKeyValue("through") == "1"; }));
    // The game could be closed now: the copy must be the save that has not got through.
    EXPECT_EQ(ChapterStatus::FromJsonText(store.GetString(PlayerAccount::PersistKey_CachedSave)), *stuck);
    EXPECT_TRUE(device.overlays.bar->ShowingIcon());
    EXPECT_EQ(device.account->PendingSaves(), 1);

    chapterTwoDown = false;
    // "Okay" on the network alert sends the stuck save again, which now succeeds and brings its
    // key, copy and icon to their final state.
    device.overlays.Alert()->Press("Okay");
    ASSERT_TRUE(device.frames.StepUntil([&] { return device.account->PendingSaves() == 0; }));
    EXPECT_FALSE(store.HasKey(PlayerAccount::PersistKey_CachedSave));
    EXPECT_FALSE(device.overlays.bar->ShowingIcon());
    EXPECT_EQ(device.account->GetKeyValue("stuck"), "1");
}

TEST(PlayerAccountSave, ASaveLostToAServerErrorKeepsItsCopyUntilTheReplayStandsForIt) {
    LogCapture log;
    engine::MemoryKeyValueStore store;
    std::atomic<bool> maintenance{true};
    Peer peer([&](const SeenRequest& seen) {
        // A readable reply with an error status, unlike the 502 page of the other tests. It brings
        // up a different alert, whose "Okay" leads to the login page rather than to a retry.
        if (maintenance && field(seen.form, "chapter_id") == "2")
            return Peer::Reply{R"({"result": "maintenance", "status_code": 102})"};
        return Peer::Reply{R"({"result": "ok", "result_code": 0})"};
    });
    Device device(peer.Base(), store);
    auto lost = device.account->GetSaveData(1, 2);
    lost->chapter_index = 9;
    device.account->SaveBookStatus(lost, std::vector<KeyValuePair>{{"lost", "1"}});
    device.account->SaveBookStatus(device.account->GetSaveData(1, 3),
                                   std::vector<KeyValuePair>{{"through", "1"}});
    ASSERT_TRUE(device.frames.StepUntil(
        [&] { return device.overlays.Alert() && device.account->GetKeyValue("through") == "1"; }));
    ASSERT_EQ(device.overlays.Alert()->Content(), "The server is under maintenace!");
    // The lost save never ends by itself: its copy waits for the next start, and it holds no icon.
    EXPECT_EQ(ChapterStatus::FromJsonText(store.GetString(PlayerAccount::PersistKey_CachedSave)), *lost);
    EXPECT_FALSE(device.overlays.bar->ShowingIcon());

    maintenance = false;
    device.overlays.Alert()->Press("Okay");
    ASSERT_TRUE(device.frames.StepUntil([&] { return device.frames.h.engine().FindObject("LoginPage"); }));
    device.account->ReplayCachedSave();
    ASSERT_TRUE(device.frames.StepUntil([&] { return !store.HasKey(PlayerAccount::PersistKey_CachedSave); }));
    // Runs on after the copy is cleared, to catch anything left of the lost save that would write
    // it back or keep it pending.
    device.frames.h.Step(30);
    EXPECT_FALSE(store.HasKey(PlayerAccount::PersistKey_CachedSave));
    EXPECT_EQ(device.account->PendingSaves(), 0);
    EXPECT_FALSE(LoadingBar::IsLoading());
}

TEST(PlayerAccountSave, ASaveWhoseQueuedAlertAServerErrorDroppedIsGivenUpAtTheReplay) {
    LogCapture log;
    engine::MemoryKeyValueStore store;
    std::atomic<bool> serverTrouble{true};
    // Chapter 2 fails as a network error and any other request as a server error, so one test can
    // raise both kinds in a chosen order.
    Peer peer([&](const SeenRequest& seen) {
        if (serverTrouble && field(seen.form, "chapter_id") == "2")
            return Peer::Reply{"<html>Bad gateway</html>", 502};
        if (serverTrouble)
            return Peer::Reply{R"({"result": "maintenance", "status_code": 102})"};
        return Peer::Reply{R"({"result": "ok", "result_code": 0})"};
    });
    Device device(peer.Base(), store);
    device.frames.h.Step();
    AlertPopup::ShowDefault({"Earlier", "showing", "Fine", nullptr});
    // The network alert of this save waits behind "Earlier"; the server-side error drops it.
    device.account->SaveBookStatus(device.account->GetSaveData(1, 2));
    // The failed save's alert must be in the queue before the server error is provoked, or there
    // would be nothing for that error to drop.
    ASSERT_TRUE(device.frames.StepUntil([&] { return device.overlays.popups->QueuedCount() == 1; }));
    device.account->SaveBookStatus(device.account->GetSaveData(1, 3));
    ASSERT_TRUE(device.frames.StepUntil([&] { return APICaller::Instance()->ServerErrors() == 1; }));
    // Cleared before any button is pressed, so whatever is sent from here on succeeds.
    serverTrouble = false;
    device.overlays.Alert()->Press("Fine");
    ASSERT_TRUE(device.frames.StepUntil([&] { return device.overlays.Alert(); }));
    // The network alert was queued first, so seeing this one next shows that the other was
    // dropped, and with it the button that would have retried the save.
    ASSERT_EQ(device.overlays.Alert()->Content(), "The server is under maintenace!");
    device.overlays.Alert()->Press("Okay");
    ASSERT_TRUE(device.frames.StepUntil([&] { return device.frames.h.engine().FindObject("LoginPage"); }));

    device.account->ReplayCachedSave();
    // With no alert left to retry it, the save of chapter 2 could stay pending for good; the
    // replay has to bring the count to zero.
    ASSERT_TRUE(device.frames.StepUntil([&] { return device.account->PendingSaves() == 0; }));
    EXPECT_FALSE(store.HasKey(PlayerAccount::PersistKey_CachedSave));
    EXPECT_FALSE(LoadingBar::IsLoading());
}

TEST(PlayerAccountSave, ACachedSaveThatNoLongerReadsIsKeptAsideWithAWarning) {
    LogCapture log;
    engine::MemoryKeyValueStore store;
    SaveServer server;
    // The usual key is already taken, so the text set aside now has to go under the same name with
    // "_2" and leave the older one intact.
    store.SetString(PlayerAccount::PersistKey_UnreadableSave, "an older one");
    // Unreadable in two ways: the closing brace is missing, and the book ID is a word instead of a
    // number.
    store.SetString(PlayerAccount::PersistKey_CachedSave, R"({"book_id": "one", "chapter_id": 2)");
    Device device(server.peer.Base(), store);
    device.account->ReplayCachedSave();
    EXPECT_FALSE(store.HasKey(PlayerAccount::PersistKey_CachedSave));
    EXPECT_EQ(store.GetString(PlayerAccount::PersistKey_UnreadableSave), "an older one");
    EXPECT_EQ(store.GetString(std::string(PlayerAccount::PersistKey_UnreadableSave) + "_2"),
              R"({"book_id": "one", "chapter_id": 2)");
    EXPECT_TRUE(log.Contains(LogLevel::Warning,
                             "[PlayerAccount] The cached save does not read as a chapter record; kept as "
                             "CACHEDSAVE_UNREADABLE_2"));
    EXPECT_FALSE(LoadingBar::IsLoading());
    device.frames.h.Step(5);
    EXPECT_TRUE(server.Saves().empty());
}

}  // namespace
