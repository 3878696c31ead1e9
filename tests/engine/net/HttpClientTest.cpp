/*
 * Drives the HTTP client over real loopback sockets while game time moves only by the frames a
 * test steps. Well-formed replies come from an httplib server on its own thread; silent, closed or
 * broken peers are raw listening sockets. A test registers its handlers, starts the server, sends
 * requests, and then repeats one cycle until they end: ask whether the request is done, wait for
 * socket activity, step a frame. Stall limits are therefore checked against the frame clock, and
 * with frame polling off only WaitForAll moves transfers on.
 */
#include "engine/net/HttpClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/Harness.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/net/RawListener.h"

using namespace engine;

namespace {

// An HTTP server on an ephemeral loopback port, serving from its own thread while it lives.
struct LoopbackServer {
    httplib::Server server;
    int port = 0;
    std::thread thread;

    // Call it after the handlers are registered, because the serving thread reads them without a
    // lock. A failed ASSERT only returns from here, leaving no thread, and the destructor allows
    // for that.
    void Start() {
        // One request per connection, so that idle kept-alive connections do not hold every worker.
        server.set_keep_alive_max_count(1);
        // Binding happens on the caller's thread, so the port is known and Url() is usable as soon
        // as Start returns.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~LoopbackServer() {
        if (!thread.joinable())
            return;
        // httplib's stop() does nothing until the server is running. Stopping too early would
        // leave the thread serving and the join below waiting forever.
        while (!server.is_running())
            std::this_thread::yield();
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

// Adds nothing of its own; it gives a test a component to start a task on.
struct Host : Component {};

// Members are destroyed in reverse order: the server stops and joins its thread first, then the
// client goes, and the harness last. Locals of a test body are gone before any of them, which
// matters to handlers that capture by reference.
struct HttpClientTest : ::testing::Test {
    Harness h;
    HttpClient client;
    LoopbackServer server;

    // Frames until the request ends, waiting briefly for socket activity between frames; bounded.
    bool Finish(HttpRequest& request, int maxFrames = 600, const std::function<void()>& eachFrame = {}) {
        for (int i = 0; i < maxFrames; ++i) {
            if (request.Done())
                return true;
            // Runs only while the request is unfinished, so what a callback samples is always a
            // state before the end.
            if (eachFrame)
                eachFrame();
            client.WaitForActivity(20);
            h.Step();
        }
        // Asked once more, because the last step may have completed the request.
        return request.Done();
    }
};

}  // namespace

TEST_F(HttpClientTest, PostSendsFieldsInOrderUrlEncodedAsUtf8) {
    std::string body, contentType, decodedName, decodedSymbols;
    server.server.Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
        body = req.body;
        contentType = req.get_header_value("Content-Type");
        decodedName = req.get_param_value("name");
        decodedSymbols = req.get_param_value("sym");
        res.set_content("{\"status_code\":0}", "application/json");
    });
    server.Start();
    LogCapture log;

    // The names are not in alphabetical order, so a client that sorted them would fail. The values
    // hold UTF-8 text, characters with a meaning in form data, the marks that need no escaping,
    // and nothing at all.
    auto request = client.Post(server.Url("/form"), {{"zeta", "1"},
                                                     {"name", "Ma\xC3\xABl & \xC3\xA9t\xC3\xA9 ici"},
                                                     {"sym", "a+b=c/d~._-"},
                                                     {"token", "secret-token-value"},
                                                     {"empty", ""}});
    ASSERT_TRUE(Finish(*request));

    const HttpResponse& r = request->Response();
    EXPECT_FALSE(r.Failed()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "{\"status_code\":0}");
    // Each byte of a UTF-8 character is escaped by itself, so C3 AB becomes %C3%AB. A space is
    // sent as %20 and a plus as %2B, which leaves no plus sign for the server to read as a space.
    EXPECT_EQ(
        body,
        "zeta=1&name=Ma%C3%ABl%20%26%20%C3%A9t%C3%A9%20ici&sym=a%2Bb%3Dc%2Fd~._-&token=secret-token-value"
        "&empty=");
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(decodedName, "Ma\xC3\xABl & \xC3\xA9t\xC3\xA9 ici");
    EXPECT_EQ(decodedSymbols, "a+b=c/d~._-");
    // A successful request logs nothing, so the token can't reach the log either. The message
    // calls front() only when the check fails, which is when there is a line.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST_F(HttpClientTest, GetDeliversTheBodyWithProgressTowardsTheAnnouncedLength) {
    // Three megabytes, enough to give progress a chance to be seen in several steps.
    std::string blob(3 << 20, '\0');
    // Adding i >> 8 makes neighbouring blocks of 256 bytes differ; the pattern repeats only after
    // 65536 bytes. Lost or swapped pieces therefore show in the comparison.
    for (std::size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<char>(i * 31 + (i >> 8));
    server.server.Get("/blob", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(blob, "application/octet-stream");
    });
    server.Start();

    auto request = client.Get(server.Url("/blob"));
    std::vector<float> progress;
    ASSERT_TRUE(Finish(*request, 600, [&] { progress.push_back(request->Progress()); }));

    EXPECT_FALSE(request->Response().Failed()) << request->Response().error;
    EXPECT_EQ(request->Response().status, 200);
    // Compared inside EXPECT_TRUE so that a failure doesn't print both bodies.
    EXPECT_TRUE(request->Response().body == blob);
    EXPECT_EQ(request->BytesReceived(), blob.size());
    EXPECT_EQ(request->BytesTotal(), static_cast<std::int64_t>(blob.size()));
    EXPECT_EQ(request->Progress(), 1.0f);
    // The samples were taken before the request was done, so none may have reached 1. Equal
    // neighbours are fine, since a frame may bring no data.
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_LT(progress[i], 1.0f);
        if (i > 0) {
            EXPECT_GE(progress[i], progress[i - 1]);
        }
    }
}

TEST_F(HttpClientTest, HeadReturnsTheHeadersLookedUpWithoutRegardToCase) {
    // httplib answers HEAD from the GET handlers, with the headers a GET would have and no body.
    server.server.Get("/bundle", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Bundle-Version", "7");
        res.set_content(std::string(1234, 'x'), "application/zip");
    });
    server.Start();

    auto request = client.Head(server.Url("/bundle"));
    ASSERT_TRUE(Finish(*request));

    const HttpResponse& r = request->Response();
    EXPECT_FALSE(r.Failed()) << r.error;
    EXPECT_EQ(r.status, 200);
    // The length announces 1234 bytes, yet the client must not wait for them.
    EXPECT_EQ(r.body, "");
    for (const char* name : {"Content-Length", "content-length", "CONTENT-LENGTH"})
        EXPECT_EQ(r.headers.Find(name).value_or("missing"), "1234") << name;
    EXPECT_EQ(r.headers.Find("x-bundle-version").value_or("missing"), "7");
    EXPECT_FALSE(r.headers.Has("X-Not-Sent"));
}

TEST_F(HttpClientTest, ErrorStatusesAreRepliesWithTheirBody) {
    server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such archive", "text/plain");
    });
    server.server.Post("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("[1,2]", "application/json");
    });
    server.Start();

    auto missing = client.Get(server.Url("/missing"));
    auto broken = client.Post(server.Url("/broken"), {{"a", "1"}});
    ASSERT_TRUE(Finish(*missing));
    ASSERT_TRUE(Finish(*broken));

    // Failed() is about the transfer and not the status: a 404 or 500 that arrives whole is a
    // success here, body included.
    EXPECT_FALSE(missing->Response().Failed());
    EXPECT_EQ(missing->Response().status, 404);
    EXPECT_EQ(missing->Response().body, "no such archive");
    EXPECT_FALSE(broken->Response().Failed());
    EXPECT_EQ(broken->Response().status, 500);
    EXPECT_EQ(broken->Response().body, "[1,2]");
}

TEST_F(HttpClientTest, RefusedResetAndNonWebRequestsAreNetworkFailures) {
    RawListener closed(false);
    // The URL is taken while the socket is open; once it is closed, nothing listens on that port
    // and a connection is refused.
    const std::string refusedUrl = closed.Url();
    closed.Close();
    RawListener resetting;

    auto refused = client.Get(refusedUrl);
    auto reset = client.Post(resetting.Url(), {{"user_id", "1"}});
    auto malformed = client.Get("file:///etc/passwd");
    ASSERT_TRUE(Finish(*refused));
    // Tried on every frame until the request ends, since the test can't tell in which frame the
    // connection will arrive.
    ASSERT_TRUE(Finish(*reset, 600, [&] { resetting.ResetOne(); }));
    ASSERT_TRUE(Finish(*malformed));

    // All three share one outcome: status 0, an empty body and an error text. Callers need no
    // special case for a URL that is not a web address.
    for (auto* request : {refused.get(), reset.get(), malformed.get()}) {
        const HttpResponse& r = request->Response();
        EXPECT_EQ(r.failure, HttpFailure::Network) << HttpFailureName(r.failure);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.body, "");
    }
}

TEST_F(HttpClientTest, ASilentPeerFailsAsStalledOnceTheLimitPassesOnTheFrameClock) {
    client.SetOptions({.stallSeconds = 0.2});
    RawListener silent;

    auto request = client.Get(silent.Url());
    // The limit of 0.2 s is 12 frames of 1/60 s, so 100 frames leave ample room.
    ASSERT_TRUE(Finish(*request, 100));

    EXPECT_EQ(request->Response().failure, HttpFailure::Stalled);
    EXPECT_EQ(request->Response().error, "Request stalled: no data for 0.2 seconds");
    EXPECT_GE(h.engine().unscaledTime(), 0.2);
    // The upper bound allows two frames beyond the limit, so a client that noticed the stall much
    // later would fail too.
    EXPECT_LE(h.engine().unscaledTime(), 0.2 + 2 * h.dt);
}

TEST_F(HttpClientTest, ARequestWaitingForAConnectionIsNotStalled) {
    client.SetOptions({.stallSeconds = 0.2});
    RawListener silent;

    // Six requests take every connection to the server; the seventh waits for one of them to end.
    std::vector<std::shared_ptr<HttpRequest>> first;
    for (int i = 0; i < 6; ++i)
        first.push_back(client.Get(silent.Url()));
    auto queued = client.Get(silent.Url());
    ASSERT_TRUE(Finish(*first.back(), 100));
    // The moment a connection becomes free for the seventh request, and so the earliest at which
    // its own limit can start.
    const double firstEnded = h.engine().unscaledTime();
    ASSERT_TRUE(Finish(*queued, 100));

    for (auto& request : first)
        EXPECT_EQ(request->Response().failure, HttpFailure::Stalled);
    EXPECT_EQ(queued->Response().failure, HttpFailure::Stalled);
    // If waiting in the queue counted, the seventh would fail together with the first six at about
    // 0.2 s. Its full limit has to follow theirs, which puts its end at 0.4 s or later.
    EXPECT_GE(h.engine().unscaledTime(), firstEnded + 0.2);
}

TEST_F(HttpClientTest, EveryArrivingByteRestartsTheStallLimit) {
    // The server sends one chunk each time the test lets it, so the gaps are frames the test counts.
    // The gate is shared with the server thread, which may still be leaving it when the test ends.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        // How many chunks the server may have sent so far; guarded by the mutex.
        int released = 0;
        void Release(int upTo) {
            {
                // Changed under the mutex so that the server can't miss it between testing the
                // value and going to sleep.
                std::lock_guard lock(mutex);
                released = upTo;
            }
            changed.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    constexpr int chunks = 6;
    server.server.Get("/slow", [gate](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [gate](std::size_t offset, httplib::DataSink& sink) {
            std::unique_lock lock(gate->mutex);
            // The offset counts the bytes already sent, and each chunk is one byte, so it is also
            // the index of the next chunk.
            const int next = static_cast<int>(offset);
            // Release(1) lets chunk 0 go, Release(2) chunk 1, and so on. After the sixth chunk the
            // offset is 6, so it takes Release(7) to get past here and end the body.
            gate->changed.wait(lock, [&] { return gate->released > next; });
            if (next >= chunks) {
                sink.done();
                return true;
            }
            sink.write("x", 1);
            return true;
        });
    });
    server.Start();
    client.SetOptions({.stallSeconds = 0.2});

    auto request = client.Get(server.Url("/slow"));
    // Stops early if the request has ended, so a failure doesn't cost the remaining rounds.
    for (int chunk = 1; chunk <= chunks && !request->Done(); ++chunk) {
        gate->Release(chunk);
        // Wait for the chunk to arrive, then idle for 6 frames (0.1 s, half the limit).
        for (int i = 0; i < 6 && request->BytesReceived() < static_cast<std::uint64_t>(chunk); ++i) {
            client.WaitForActivity(100);
            h.Step();
        }
        h.Step(6);
    }
    gate->Release(chunks + 1);
    // Kept in a variable and not asserted here: a failing ASSERT would leave the test with the
    // handler still waiting at the gate, and the server's thread could not be joined.
    const bool finished = Finish(*request, 100);
    // Whatever happened, let the server's handler go.
    gate->Release(1 << 30);

    ASSERT_TRUE(finished);
    EXPECT_FALSE(request->Response().Failed()) << request->Response().error;
    EXPECT_EQ(request->Response().body, std::string(chunks, 'x'));
    // The idle frames alone come to 6 times 0.1 s, three times the limit. A limit counted from the
    // start of the request would have ended it long before.
    EXPECT_GT(h.engine().unscaledTime(), 0.2 * 2);
}

TEST_F(HttpClientTest, ABodyOverTheBoundFailsWhetherItsLengthIsAnnouncedOrNot) {
    const std::string big(2000, 'b');
    server.server.Get("/sized", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(big.substr(0, std::stoul(req.get_param_value("n"))), "text/plain");
    });
    server.server.Get("/chunked", [&](const httplib::Request& req, httplib::Response& res) {
        const std::size_t n = std::stoul(req.get_param_value("n"));
        // A chunked reply carries no length, so the client can notice the bound only while the
        // bytes arrive.
        res.set_chunked_content_provider("text/plain",
                                         [&big, n](std::size_t offset, httplib::DataSink& sink) {
                                             if (offset >= n) {
                                                 sink.done();
                                                 return true;
                                             }
                                             // At most 100 bytes a piece: with n=2000 the bound of
                                             // 1000 is passed by the eleventh piece, with n=1000
                                             // ten pieces reach it exactly.
                                             sink.write(big.data(), std::min<std::size_t>(100, n - offset));
                                             return true;
                                         });
    });
    server.Start();
    // The bound is inclusive: the cases below expect a body of exactly 1000 bytes to be accepted.
    client.SetOptions({.maxBodyBytes = 1000});

    struct Case {
        std::string path;
        HttpFailure failure;
    } cases[] = {
        {"/sized?n=2000", HttpFailure::TooLarge},
        {"/chunked?n=2000", HttpFailure::TooLarge},
        {"/sized?n=1000", HttpFailure::None},
        {"/chunked?n=1000", HttpFailure::None},
    };
    for (const auto& c : cases) {
        auto request = client.Get(server.Url(c.path));
        ASSERT_TRUE(Finish(*request)) << c.path;
        EXPECT_EQ(request->Response().failure, c.failure) << c.path << ": " << request->Response().error;
        // What had arrived before the bound was passed is not handed out; a failed request has an
        // empty body.
        EXPECT_EQ(request->Response().body.size(), c.failure == HttpFailure::None ? 1000u : 0u) << c.path;
    }
}

TEST_F(HttpClientTest, RepliesBrokenAtTheHttpLevelFailWithoutABody) {
    struct Case {
        const char* label;
        std::string reply;
        HttpFailure failure;
    };
    // The short body brings 5 of 100 bytes, "zz" is not a hex chunk size, and ffffffff promises
    // about four gigabytes where three bytes follow. A negative length counts as a broken reply,
    // one too big for 64 bits as a body over the bound.
    const std::vector<Case> cases = {
        {"nothing at all", "", HttpFailure::Network},
        {"not HTTP", "<html>hello</html>\r\n\r\n", HttpFailure::Network},
        {"a body shorter than its length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort",
         HttpFailure::Network},
        {"a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", HttpFailure::Network},
        {"a length past 64 bits", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         HttpFailure::TooLarge},
        {"a broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n",
         HttpFailure::Network},
        {"a chunk longer than what follows",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffff\r\nabc", HttpFailure::Network},
        {"a header of two megabytes",
         "HTTP/1.1 200 OK\r\nX-Big: " + std::string(2 << 20, 'h') + "\r\nContent-Length: 2\r\n\r\n{}",
         HttpFailure::Network},  // the transfer library refuses it before the client's own bound
    };
    for (const Case& c : cases) {
        LogCapture log;
        RawListener peer;
        auto request = client.Get(peer.Url() + "api");
        int connection = -1;
        std::string received;
        bool answered = false;
        // The test plays the server inside the frame callback, on the same thread that moves the
        // client. Nothing in it may wait for the client, which can't go on until the callback
        // returns.
        ASSERT_TRUE(Finish(*request, 600, [&] {
            if (connection < 0) {
                connection = ::accept(peer.fd, nullptr, nullptr);
                // Without this, the recv loop below would block once it had read all that has
                // arrived so far.
                if (connection >= 0)
                    ::fcntl(connection, F_SETFL, O_NONBLOCK);
                return;
            }
            char buffer[4096];
            for (ssize_t got; (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0;)
                received.append(buffer, static_cast<std::size_t>(got));
            // The request may come in pieces over several frames. The blank line ends its headers,
            // and a GET has nothing after them; the flag keeps the reply from being sent twice.
            if (!answered && received.find("\r\n\r\n") != std::string::npos) {
                answered = true;
                for (std::size_t sent = 0; sent < c.reply.size();) {
                    // A send may take only part of a long reply, so the loop goes on from the
                    // bytes already taken. MSG_NOSIGNAL turns a connection the client has closed
                    // into an error return, where the signal would end the test program.
                    const ssize_t n =
                        ::send(connection, c.reply.data() + sent, c.reply.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0)
                        break;
                    sent += static_cast<std::size_t>(n);
                }
                ::shutdown(connection, SHUT_WR);
            }
        })) << c.label;
        // Still -1 if the request ended before a connection was accepted.
        if (connection >= 0)
            ::close(connection);
        const HttpResponse& r = request->Response();
        EXPECT_EQ(r.failure, c.failure) << c.label << ": " << HttpFailureName(r.failure) << " " << r.error;
        EXPECT_FALSE(r.error.empty()) << c.label;
        EXPECT_EQ(r.body, "") << c.label;
    }
}

TEST_F(HttpClientTest, ManyConcurrentRequestsEachGetTheirOwnReply) {
    server.server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("get " + req.get_param_value("n"), "text/plain");
    });
    server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("post " + req.get_param_value("n"), "text/plain");
    });
    server.Start();

    // Far more than the six connections to one server that the client opens at once, so most of
    // these have to queue.
    constexpr int count = 64;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        requests.push_back(i % 2 ? client.Post(server.Url("/echo"), {{"n", n}})
                                 : client.Get(server.Url("/echo?n=" + n)));
    }
    // Running() counts queued requests as well as those being transferred.
    EXPECT_EQ(client.Running(), static_cast<std::size_t>(count));
    // Every request asks each frame; the client still advances the transfers once per frame.
    for (int frame = 0; frame < 1000 && client.Running() > 0; ++frame) {
        client.WaitForActivity(20);
        h.Step();
        for (auto& request : requests)
            request->Done();
    }

    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(requests[i]->Done()) << i;
        // The number and the verb in the body show that no reply went to another request.
        EXPECT_EQ(requests[i]->Response().body, (i % 2 ? "post " : "get ") + std::to_string(i))
            << requests[i]->Response().error;
    }
}

TEST_F(HttpClientTest, WithoutFramePollingRepliesArriveOnlyThroughWaitForAll) {
    server.server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        res.set_content("late", "text/plain");
    });
    server.Start();
    client.SetFramePolling(false);
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 3; ++i)
        requests.push_back(client.Get(server.Url("/slow")));
    // However long the frames wait, a frame does not move the transfers on.
    for (int frame = 0; frame < 10; ++frame) {
        client.WaitForActivity(20);
        h.Step();
        // Asking Done() must not move the transfers on either.
        for (auto& request : requests)
            ASSERT_FALSE(request->Done()) << frame;
    }
    // Noted so that the check below can show that WaitForAll takes no frames, and with them no
    // game time.
    const std::int64_t frames = h.engine().frameCount();
    EXPECT_TRUE(client.WaitForAll(10000));
    EXPECT_EQ(client.Running(), 0u);
    EXPECT_EQ(h.engine().frameCount(), frames);
    for (auto& request : requests) {
        ASSERT_TRUE(request->Done());
        EXPECT_EQ(request->Response().body, "late");
    }

    // No game time passes while it waits, so a silent peer holds it only until the timeout.
    RawListener silent;
    auto stuck = client.Get(silent.Url());
    // A timeout is reported as false and leaves the request unfinished, neither failed nor
    // cancelled.
    EXPECT_FALSE(client.WaitForAll(100));
    EXPECT_FALSE(stuck->Done());
}

TEST_F(HttpClientTest, APacedReplyShowsAFixedShareOfItsBodyPerWait) {
    const std::string big(100000, 'x');
    server.server.Get("/big", [&big](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    server.server.Get("/small", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("small", "text/plain");
    });
    server.Start();
    client.SetFramePolling(false);
    // With 100000 bytes at 40000 a wait, the big reply shows 40000, then 80000, and is complete at
    // the third wait. The small one fits in the first share.
    client.SetBytesPerWait(40000);
    auto request = client.Get(server.Url("/big"));
    auto small = client.Get(server.Url("/small"));

    // However fast the server, the share shown grows by the same steps, and the reply ends whole.
    for (const std::uint64_t shown : {40000u, 80000u}) {
        // True although the big request isn't done: it means the wait did not time out, not that
        // every reply has been shown in full.
        EXPECT_TRUE(client.WaitForAll(10000));
        EXPECT_FALSE(request->Done());
        EXPECT_EQ(request->BytesReceived(), shown);
        EXPECT_FLOAT_EQ(request->Progress(), static_cast<float>(shown) / 100000);
        // A reply that is still being paced counts as running.
        EXPECT_EQ(client.Running(), 1u);
        EXPECT_TRUE(small->Done());
    }
    EXPECT_TRUE(client.WaitForAll(10000));
    ASSERT_TRUE(request->Done());
    EXPECT_EQ(request->Response().body, big);
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(client.Running(), 0u);
}

TEST_F(HttpClientTest, ATaskAwaitsARequestAndDroppingARequestCancelsIt) {
    server.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    server.Start();
    RawListener silent;
    Host* host = h.engine().CreateObject("host")->AddComponent<Host>();

    std::string seen;
    // No captures: the coroutine keeps copies of its parameters, while captures would stay in the
    // lambda object. The client and the output string are only referred to, so they must outlive
    // the task.
    auto body = [](HttpClient& client, std::string url, std::string* out) -> Task {
        auto request = client.Get(url);
        co_await request;
        *out = request->Response().body;
    };
    TaskRef task = host->StartTask(body(client, server.Url("/hello"), &seen));
    for (int frame = 0; frame < 600 && task.IsRunning(); ++frame) {
        client.WaitForActivity(20);
        h.Step();
    }
    EXPECT_EQ(seen, "hello");

    auto abandoned = client.Get(silent.Url());
    auto cancelled = client.Get(silent.Url());
    // One frame, so that both requests are under way before they are given up.
    h.Step();
    EXPECT_FALSE(abandoned->Done());
    EXPECT_EQ(client.Running(), 2u);
    // This was the only reference the test held; letting go of it is enough to end the transfer.
    abandoned.reset();
    cancelled->Cancel();
    // Both are gone at once, with no frame in between.
    EXPECT_EQ(client.Running(), 0u);
    // A cancelled request counts as done and still has a response to read, so a loop waiting for
    // it comes to an end.
    EXPECT_TRUE(cancelled->Done());
    EXPECT_EQ(cancelled->Response().failure, HttpFailure::Cancelled);
}

TEST(HttpOptions, ComeFromTheSettingsWithSafeDefaults) {
    Settings settings;
    EXPECT_EQ(HttpOptions::FromSettings(settings).stallSeconds, 60);
    // 64 shifted by 20 bits is 67108864 bytes, or 64 MiB.
    EXPECT_EQ(HttpOptions::FromSettings(settings).maxBodyBytes, std::size_t{64} << 20);
    settings.Set("HTTP_STALL_SECONDS", 5.5);
    settings.Set("HTTP_MAX_BODY_BYTES", 4096);
    EXPECT_EQ(HttpOptions::FromSettings(settings).stallSeconds, 5.5);
    EXPECT_EQ(HttpOptions::FromSettings(settings).maxBodyBytes, 4096u);
    // A negative stall limit and a body bound of zero fall back to the defaults; they don't mean
    // that there is no limit.
    settings.Set("HTTP_STALL_SECONDS", -1);
    settings.Set("HTTP_MAX_BODY_BYTES", 0);
    EXPECT_EQ(HttpOptions::FromSettings(settings).stallSeconds, 60);
    EXPECT_EQ(HttpOptions::FromSettings(settings).maxBodyBytes, std::size_t{64} << 20);
}
