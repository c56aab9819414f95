// POSIX loopback servers for the socket tests.
#include "socket_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace socket_peer {

namespace {
using Clock = std::chrono::steady_clock;

// Plays the far end of a TCP connection on the loopback address, with every wait bounded. SendAll
// and Read fix one deadline at the start and poll with what msLeft says remains of it, so many
// small transfers share a single timeout. The remainder stops at 0 because poll takes a negative
// timeout as waiting for ever. Descriptors belong to the caller, who ends them with Close or
// Reset.
int msLeft(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    // Also true on a hangup or error, so the call that follows has to check its own result.
    return ::poll(&p, 1, ms) > 0;
}
}  // namespace

int Listen(std::uint16_t* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port is left at 0, which lets the system pick a free one; getsockname then tells which.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    *port = ntohs(a.sin_port);
    return fd;
}

std::uint16_t ClosedPort() {
    std::uint16_t port = 0;
    int fd = Listen(&port);
    ::close(fd);
    return port;
}

int Accept(int listener, int timeoutMs) {
    if (!waitFor(listener, POLLIN, timeoutMs)) return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

bool SendAll(int fd, const std::string& data, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t done = 0;
    while (done < data.size()) {
        if (!waitFor(fd, POLLOUT, msLeft(end))) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test program. The call may take part of the data, hence the loop.
        ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Read(int fd, std::size_t count, int timeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string out;
    char buffer[65536];
    while (out.size() < count) {
        if (!waitFor(fd, POLLIN, msLeft(end))) break;
        std::size_t want = count - out.size();
        ssize_t n = ::recv(fd, buffer, want < sizeof buffer ? want : sizeof buffer, MSG_DONTWAIT);
        // Zero is an orderly close and a negative value an error; both return what came so far.
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

void SetReceiveBuffer(int fd, int bytes) { ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }

void Close(int fd) { ::close(fd); }

void Reset(int fd) {
    // Lingering switched on with a time of 0 makes close drop unsent data and reset the
    // connection.
    linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    ::close(fd);
}

}  // namespace socket_peer
