// The content folder over GET and HEAD, and the names that must not reach outside it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "devserver/ServerHarness.h"

namespace devserver::testing {
namespace {

namespace fs = std::filesystem;

// Serves a small folder tree through the server and checks which names get a file, which get 404
// and which get 400. SetUp writes the files, puts a secret next to the content folder with links
// that lead to it, and only then starts the server on that folder. Ordinary requests go through an
// HTTP client, while Get writes the request line by hand for names that must arrive exactly as
// spelled. The last test uses a server without a content folder.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::path root = files.path / "content";
        fs::create_directories(root / "Android/1.0.3/book");
        std::ofstream(root / "Android/1.0.3/1.0.3", std::ios::binary) << "manifest";
        // At 70,000 bytes the file takes more than one read, so a reply that stopped after the
        // first piece would be too short.
        std::ofstream(root / "Android/1.0.3/book/bk0_ch1", std::ios::binary) << std::string(70000, 'z');
        std::ofstream(root / "Android/1.0.3/empty", std::ios::binary);
        std::ofstream(root / "Android/1.0.3/with space", std::ios::binary) << "spaced";
        std::ofstream(files.path / "secret.txt") << "SECRET";
        // Both links sit inside the folder but lead out of it, one straight to the secret and one
        // to the directory that holds it. Their names look ordinary, so only where they lead can
        // give them away.
        fs::create_symlink(files.path / "secret.txt", root / "Android/1.0.3/link");
        fs::create_directory_symlink(files.path, root / "Android/1.0.3/out");
        // Created last, once the files exist, and held by pointer because the folder's path is
        // only known at this point.
        harness = std::make_unique<ServerHarness>(
            [&](ServerOptions& o) { o.contentDir = (files.path / "content").string(); });
    }

    // Returns the whole reply as text, with status line and headers. Connection: close asks the
    // server to end the connection after its reply.
    std::string Get(const std::string& target, const std::string& method = "GET") {
        return RawExchange(harness->Server().Port(),
                           method + " " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    }

    // Declared before the harness, so it is destroyed after it and the server is gone before its
    // files are.
    ScratchDir files;
    std::unique_ptr<ServerHarness> harness;
};

TEST_F(ContentTest, GetAndHeadServeFilesWithTheirLength) {
    httplib::Client client("127.0.0.1", harness->Server().Port());
    client.set_tcp_nodelay(true);  // as the game's HTTP client does
    auto manifest = client.Get("/vantrel2bundle/Android/1.0.3/1.0.3");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->status, 200);
    EXPECT_EQ(manifest->body, "manifest");

    auto chapter = client.Get("/vantrel2bundle/Android/1.0.3/book/bk0_ch1");
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->body, std::string(70000, 'z'));  // more than one chunk of the reader

    auto head = client.Head("/vantrel2bundle/Android/1.0.3/book/bk0_ch1");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "70000");
    EXPECT_TRUE(head->body.empty());

    // An empty file must still count as found: status 200 with a stated length of 0. The raw reply
    // shows the header line as it was sent.
    std::string emptyHead = Get("/vantrel2bundle/Android/1.0.3/empty", "HEAD");
    EXPECT_EQ(emptyHead.rfind("HTTP/1.1 200", 0), 0u) << emptyHead;
    EXPECT_NE(emptyHead.find("Content-Length: 0\r\n"), std::string::npos) << emptyHead;

    EXPECT_NE(Get("/vantrel2bundle/Android/1.0.3/with%20space").find("spaced"), std::string::npos);

    auto missing = client.Head("/vantrel2bundle/Android/1.0.3/book/bk9_ch9");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    // The folder exists on disk, but it gets the same 404 as a missing file and no listing.
    auto folder = client.Get("/vantrel2bundle/Android/1.0.3/book");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->status, 404);
}

TEST_F(ContentTest, NamesThatWouldLeaveTheFolderAreRefused) {
    struct Case {
        const char* target;
        int status;
    };
    // A name that is malformed or steps outside gets 400, also when the dots or slashes are
    // escaped: %2e%2e decodes to ".." and %5C to a backslash. A double slash leaves "/etc/passwd"
    // after the prefix, and joining an absolute path to a folder would discard the folder. The two
    // links and the paths outside the prefix are well formed, so they get 404.
    const Case cases[] = {
        {"/vantrel2bundle/../secret.txt", 400},
        {"/vantrel2bundle/Android/../../secret.txt", 400},
        {"/vantrel2bundle/Android/./1.0.3/1.0.3", 400},
        {"/vantrel2bundle/%2e%2e/secret.txt", 400},
        {"/vantrel2bundle/..%2Fsecret.txt", 400},
        {"/vantrel2bundle/..%2fsecret.txt", 400},
        {"/vantrel2bundle/..%5Csecret.txt", 400},
        {"/vantrel2bundle/..\\secret.txt", 400},
        {"/vantrel2bundle//etc/passwd", 400},
        {"/vantrel2bundle/%2Fetc%2Fpasswd", 400},
        {"/vantrel2bundle/Android/1.0.3/1.0.3%00.txt", 400},
        {"/vantrel2bundle/Android/1.0.3/%zz", 400},
        {"/vantrel2bundle/", 400},
        {"/vantrel2bundle/Android/1.0.3/link", 404},
        {"/vantrel2bundle/Android/1.0.3/out/secret.txt", 404},
        {"/secret.txt", 404},
        {"/vantrel2bundle", 404},
    };
    for (const Case& c : cases) {
        for (const char* method : {"GET", "HEAD"}) {
            std::string reply = Get(c.target, method);
            EXPECT_EQ(reply.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u)
                << method << " " << c.target << ": " << reply.substr(0, 60);
            // Checked apart from the status, so a reply with the right code but the secret in its
            // body fails too.
            EXPECT_EQ(reply.find("SECRET"), std::string::npos) << method << " " << c.target;
        }
    }
}

// The harness is built without options, and the same path that gives the manifest above must give
// 404 here.
TEST(ContentOffTest, WithoutAContentFolderNothingIsServed) {
    ServerHarness harness;
    httplib::Client client("127.0.0.1", harness.Server().Port());
    client.set_tcp_nodelay(true);  // as the game's HTTP client does
    auto reply = client.Get("/vantrel2bundle/Android/1.0.3/1.0.3");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
}

}  // namespace
}  // namespace devserver::testing
