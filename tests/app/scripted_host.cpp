/*
 * Plays the remote end of a TCP connection on the loopback address for tests. Nothing runs in the
 * background: the test must keep calling poll, which accepts a client, sends what sendLater queued
 * and gathers incoming bytes in received_. In contrast, send writes directly and waits until the
 * client's socket has taken everything, ahead of bytes still queued.
 */
#include "tests/app/scripted_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace {
int bindBelow32768(int fd) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int first = 20000 + static_cast<int>((getpid() * 7919 + std::time(nullptr)) % 12000);
    for (int i = 0; i < 12000; ++i) {
        // Wraps round the range: with first at 31999, the second try is 20000.
        int port = 20000 + (first - 20000 + i) % 12000;
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return port;
    }
    return 0;
}
}  // namespace

ScriptedHost::ScriptedHost() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    port_ = bindBelow32768(listener_);
    listen(listener_, 4);
}

ScriptedHost::~ScriptedHost() {
    if (client_ >= 0) ::close(client_);
    if (listener_ >= 0) ::close(listener_);
}

void ScriptedHost::poll() {
    if (client_ < 0) {
        int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) client_ = fd;
    }
    if (client_ < 0) return;
    // The socket may take only part: if 4000 of 10000 bytes go out, pendingAt_ is 4000 and the
    // next poll resumes there.
    while (pendingAt_ < pending_.size()) {
        ssize_t n = ::send(client_, pending_.data() + pendingAt_, pending_.size() - pendingAt_, MSG_NOSIGNAL);
        if (n <= 0) break;
        pendingAt_ += static_cast<size_t>(n);
    }
    if (pendingAt_ == pending_.size()) {
        pending_.clear();
        pendingAt_ = 0;
    }
    if (peerClosed_) return;
    char buf[8192];
    for (;;) {
        ssize_t n = recv(client_, buf, sizeof buf, 0);
        if (n > 0) {
            received_.append(buf, static_cast<size_t>(n));
            continue;
        }
        // Only 0 means that the peer has closed its side; -1 also comes when no data is waiting.
        if (n == 0) peerClosed_ = true;
        break;
    }
}

void ScriptedHost::send(const std::string& bytes) {
    size_t off = 0;
    while (client_ >= 0 && off < bytes.size()) {
        ssize_t n = ::send(client_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
        if (n > 0) {
            off += static_cast<size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // The socket's buffer is full, so wait up to 100 ms for room and try again.
            pollfd p{client_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            break;
        }
    }
}

void ScriptedHost::sendLater(const std::string& bytes) {
    pending_ += bytes;
    poll();
}

void ScriptedHost::close() {
    if (client_ >= 0) ::close(client_);
    client_ = -1;
}

void ScriptedHost::reset() {
    if (client_ < 0) return;
    // Lingering for zero seconds makes close drop unsent data and reset the connection, so the
    // peer sees an error instead of a normal end.
    linger l{1, 0};
    setsockopt(client_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(client_);
    client_ = -1;
}

RefusingPort::RefusingPort() {
    // Bound but never listening, so connections to the port are refused, and holding the socket
    // keeps the port from being taken.
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    port = bindBelow32768(fd);
}

RefusingPort::~RefusingPort() {
    if (fd >= 0) ::close(fd);
}
