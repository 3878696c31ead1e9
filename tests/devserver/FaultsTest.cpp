/*
 * Checks how a written list of faults is parsed, matched to request paths and used up, and then
 * how a running server acts on it. Steps are separated by commas, and each is a kind with an
 * optional =value, :count and @name. A request takes one count from the first step that matches
 * it, so the order of requests decides what each test sees. The plan is tried alone first, then
 * through ServerHarness, with faults given at the start or added later.
 */
#include "devserver/Faults.h"

#include <gtest/gtest.h>

#include <string>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

TEST(FaultPlanTest, StepsAreTakenInOrderByTheRequestsTheyMatch) {
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(plan.Add("drop:2@updateBookStatus,status=102,delay=1500:3", error)) << error;
    // Pending counts requests, not steps: 2 drops, 1 status (no count means one) and 3 delays make
    // 6.
    EXPECT_EQ(plan.Pending(), 6);
    const char* save = "/Vantrel/public/index.php/v1/book/updateBookStatus";
    const char* config = "/Vantrel/public/index.php/v1/getGameConfig";

    Fault first = plan.Take(config);  // the drop steps are for saves only
    EXPECT_EQ(first.kind, Fault::Kind::Status);
    EXPECT_EQ(first.value, 102);
    EXPECT_EQ(plan.Take(save).kind, Fault::Kind::Drop);
    EXPECT_EQ(plan.Take(save).kind, Fault::Kind::Drop);
    Fault delayed = plan.Take(save);
    EXPECT_EQ(delayed.kind, Fault::Kind::Delay);
    EXPECT_EQ(delayed.value, 1500);
    EXPECT_EQ(plan.Take(config).kind, Fault::Kind::Delay);
    EXPECT_EQ(plan.Take(config).kind, Fault::Kind::Delay);
    EXPECT_EQ(plan.Take(config).kind, Fault::Kind::None);
    EXPECT_EQ(plan.Pending(), 0);
}

// The name is compared with what follows the last slash. A longer segment that ends in the name
// does not match, nor does a path without a slash, and neither use takes the step, which is why it
// is still there for the third request.
TEST(FaultPlanTest, ANameMatchesAWholeLastSegmentOnly) {
    FaultPlan plan;
    std::string error;
    ASSERT_TRUE(plan.Add("drop@getAccount", error));
    EXPECT_EQ(plan.Take("/v1/acc/xgetAccount").kind, Fault::Kind::None);
    EXPECT_EQ(plan.Take("getAccount").kind, Fault::Kind::None);
    EXPECT_EQ(plan.Take("/v1/acc/getAccount").kind, Fault::Kind::Drop);
}

// Each bad step follows a good one, status=500, so a pending count of 0 shows that Add takes the
// whole text or none of it.
TEST(FaultPlanTest, MalformedPlansAddNothing) {
    for (const char* spec : {"explode", "drop=3", "delay", "delay=-1", "delay=x", "status=0", "status",
                             "drop:0", "drop:", "drop:x", "drop@", "drop@a/b", "drop,,drop", "drop,"}) {
        FaultPlan plan;
        std::string error;
        EXPECT_FALSE(plan.Add(std::string("status=500,") + spec, error)) << spec;
        EXPECT_FALSE(error.empty()) << spec;
        EXPECT_EQ(plan.Pending(), 0) << spec;
    }
    FaultPlan empty;
    std::string error;
    EXPECT_TRUE(empty.Add("", error));
    EXPECT_EQ(empty.Pending(), 0);
}

TEST(ServerFaultsTest, DropStatusAndDelayReachTheClient) {
    ServerHarness harness(
        [](ServerOptions& o) { o.faults = "drop@getGameConfig,status=102:2@getGameConfig"; });
    Account account = harness.NewAccount();  // no step matches the login
    Fields request = ServerHarness::With(harness.Auth(account));

    Reply dropped = harness.Post("getGameConfig", request);
    EXPECT_FALSE(dropped.answered);
    for (int i = 0; i < 2; ++i) {
        // A planned status arrives as status_code in the body of an ordinary HTTP 200, whereas a
        // drop gives the client no answer at all.
        Reply planned = harness.Post("getGameConfig", request);
        EXPECT_EQ(planned.status, 200);
        EXPECT_EQ(planned.json["status_code"], 102);
    }
    EXPECT_EQ(harness.Post("getGameConfig", request).json["patch_version"], "1.0.0");

    std::string error;
    ASSERT_TRUE(harness.Server().AddFaults("delay=1,status=101", error)) << error;
    EXPECT_EQ(harness.Server().PendingFaults(), 2);
    EXPECT_EQ(harness.Post("getGameConfig", request).json["patch_version"], "1.0.0");  // late but whole
    EXPECT_EQ(harness.Post("getGameConfig", request).json["status_code"], 101);
    EXPECT_EQ(harness.Server().PendingFaults(), 0);
    EXPECT_FALSE(harness.Server().AddFaults("nonsense", error));
}

TEST(ServerFaultsTest, ADroppedSaveIsNotStoredAndItsRetryIs) {
    ServerHarness harness([](ServerOptions& o) { o.faults = "drop@updateBookStatus"; });
    Account account = harness.NewAccount();
    Fields save = harness.Auth(account);
    save.emplace_back("dependency_data", R"([{"dependency_key":"route","dependency_value":"b"}])");
    EXPECT_FALSE(harness.Post("book/updateBookStatus", ServerHarness::With(save)).answered);
    // The drop has to come before the save is stored; otherwise the key would already be here
    // although the client was told nothing.
    EXPECT_EQ(harness.Login(account)["bookDependencyData"], nlohmann::ordered_json::array());
    EXPECT_EQ(harness.Post("book/updateBookStatus", ServerHarness::With(save)).json["result_code"], 200);
    EXPECT_EQ(harness.Login(account)["bookDependencyData"].size(), 1u);
}

TEST(ServerFaultsTest, ADelayIsCutShortByStop) {
    ServerHarness harness([](ServerOptions& o) { o.faults = "delay=3600000"; });
    std::thread waiting([&] { harness.Post("forceUpgrade", ServerHarness::With({})); });
    // Stop has to end the hour-long delay; the test would hang otherwise.
    while (harness.Server().PendingFaults() != 0)
        std::this_thread::yield();
    harness.Server().Stop();
    waiting.join();
}

}  // namespace
}  // namespace devserver::testing
