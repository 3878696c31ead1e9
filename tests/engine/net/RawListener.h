#pragma once
// A bare listening socket on an ephemeral loopback port for the HTTP client's tests and benchmarks: the
// kernel completes connections to it and nothing answers, unless the caller takes a connection itself.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace engine {

struct RawListener {
    int fd = -1;
    int port = 0;

    explicit RawListener(bool listening = true) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (listening) {
            ::listen(fd, 16);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
        }
    }
    ~RawListener() { Close(); }
    void Close() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    // Takes a waiting connection, if any, and resets it at once.
    bool ResetOne() const {
        const int connection = ::accept(fd, nullptr, nullptr);
        if (connection < 0)
            return false;
        linger abort{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(connection);
        return true;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

}  // namespace engine
