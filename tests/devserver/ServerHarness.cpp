/*
 * Runs a GameServer for a test and talks to it over loopback sockets. The constructor fills the
 * options, lets the test change them and starts the server. Post form-encodes its fields and hands
 * them to PostRaw, which turns the HTTP answer into a Reply; NewAccount and Login build on Post.
 * Restart starts from the same stored options, so the database, clock and log carry over.
 */
#include "devserver/ServerHarness.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "devserver/Secrets.h"

namespace devserver::testing {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    // mkdtemp rewrites the six X characters in place, so the pattern has to be a writable string.
    std::string pattern = (fs::path(::testing::TempDir()) / "velorath-srv-XXXXXX").string();
    path = mkdtemp(pattern.data());
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::string FormEncode(const Fields& fields) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty())
            out += '&';
        for (const std::string* text : {&name, &value}) {
            // An unsigned byte stays non-negative, as std::isalnum and the hex index require. A
            // space, 0x20, becomes %20: the high half is 2 and the low half 0.
            for (unsigned char c : *text) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                    out += static_cast<char>(c);
                } else {
                    out += '%';
                    out += hex[c >> 4];
                    out += hex[c & 15];
                }
            }
            // Comparing addresses rather than contents keeps the '=' single even when a field's
            // name and value are the same text.
            if (text == &name)
                out += '=';
        }
    }
    return out;
}

bool IsVersion4Uuid(std::string_view text) {
    // IsUserId comes first and settles the length, so both indexes are in range. In
    // 0f8fad5b-d9cb-469f-a165-70867728950e they pick the 4 of 469f and the a of a165.
    return IsUserId(text) && text[14] == '4' &&
           std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

bool IsHexToken(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

ServerHarness::ServerHarness(const std::function<void(ServerOptions&)>& configure) {
    options.dbPath = dir.File("game.db");
    options.threads = 4;
    options.durableCommits = false;  // no test here pulls the power
    options.clock = [this] { return now.load(); };
    options.log = [this](std::string_view line) {
        std::lock_guard guard(logLock);
        logLines.emplace_back(line);
    };
    // The test's changes come after the defaults so that they win, and they stay in options for
    // Restart.
    if (configure)
        configure(options);
    auto started = GameServer::Start(options);
    if (!started.server)
        ADD_FAILURE() << "the server did not start: " << started.error;
    server = std::move(started.server);
}

ServerHarness::~ServerHarness() {
    // The log members are declared after server and so are destroyed before it; stopping here
    // comes ahead of both. A failed start leaves server null.
    if (server)
        server->Stop();
}

void ServerHarness::Restart() {
    // The port must be read while the old server exists, and that server must be gone before the
    // new one can take the port.
    int port = server->Port();
    server->Stop();
    server.reset();
    ServerOptions again = options;
    again.port = port;
    auto started = GameServer::Start(again);
    ASSERT_TRUE(started.server) << started.error;
    server = std::move(started.server);
}

Reply ServerHarness::PostRaw(const std::string& path, const std::string& body,
                             const std::string& contentType) {
    httplib::Client client("127.0.0.1", server->Port());
    client.set_tcp_nodelay(true);  // as the game's HTTP client does
    Reply reply;
    auto result = client.Post(path, body, contentType);
    if (!result)
        return reply;
    reply.answered = true;
    reply.status = result->status;
    reply.body = result->body;
    reply.contentType = result->get_header_value("Content-Type");
    // The last argument turns exceptions off, so a body that is not JSON gives a discarded value
    // instead of a throw.
    reply.json = nlohmann::ordered_json::parse(reply.body, nullptr, false);
    return reply;
}

Reply ServerHarness::Post(const std::string& endpoint, const Fields& fields) {
    return PostRaw(std::string(endpointPrefix) + endpoint, FormEncode(fields));
}

Fields ServerHarness::With(Fields fields) {
    fields.insert(fields.end(), {{"app_version", "1.0.4"}, {"platform_type", "a"}, {"language_code", "en"}});
    return fields;
}

Fields ServerHarness::Auth(const Account& account) const {
    return {{"user_id", account.userId}, {"token", account.token}};
}

Account ServerHarness::NewAccount(const std::string& facebookId) {
    Reply reply = Post("acc/getAccount", With({{"user_id", ""}, {"facebook_id", facebookId}}));
    EXPECT_EQ(reply.status, 200) << reply.body;
    if (!reply.json.is_object() || !reply.json.contains("user_id"))
        return {};
    return {reply.json["user_id"].get<std::string>(), reply.json["token"].get<std::string>()};
}

nlohmann::ordered_json ServerHarness::Login(const Account& account) {
    Reply reply = Post("acc/getAccount", With({{"user_id", account.userId}, {"facebook_id", ""}}));
    EXPECT_EQ(reply.status, 200) << reply.body;
    return reply.json;
}

std::vector<std::string> ServerHarness::LogLines() {
    std::lock_guard guard(logLock);
    return logLines;
}

std::string RawExchange(int port, const std::string& request) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        // send may accept only part of the request, so each round goes on from the first unsent
        // byte. MSG_NOSIGNAL makes a closed peer an error return instead of a signal that ends the
        // process.
        while (sent < request.size()) {
            ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        char buffer[4096];
        ssize_t n = 0;
        // The loop ends when the server closes the connection or an error occurs, so a request
        // that leaves the connection open keeps it waiting.
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return reply;
}

}  // namespace devserver::testing
