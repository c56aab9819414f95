// The POSIX calls under the socket layer.
#include "platform/winsock_sys.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace winsock_sys {

namespace {

// Address and port must already be in network byte order; they are copied without swapping.
sockaddr_in makeAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = port;
    a.sin_addr.s_addr = address;
    return a;
}

// Call it directly after the failed system call, before anything else can change errno.
bool fail(int* error) {
    *error = ErrorFromErrno(errno);
    return false;
}

}  // namespace

int OpenTcp(int* error) {
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs started with exec.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) *error = ErrorFromErrno(errno);
    return fd;
}

bool SetNonBlocking(int fd, int* error) {
    // The current flags are read first so that setting O_NONBLOCK doesn't clear the others.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return fail(error);
    return true;
}

bool Bind(int fd, std::uint32_t address, std::uint16_t port, int* error) {
    sockaddr_in a = makeAddress(address, port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) < 0) return fail(error);
    return true;
}

// The outputs are written only on success, in network byte order.
bool LocalName(int fd, std::uint32_t* address, std::uint16_t* port, int* error) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) < 0) return fail(error);
    *address = a.sin_addr.s_addr;
    *port = a.sin_port;
    return true;
}

bool SetBufferSize(int fd, bool receive, int bytes, int* error) {
    if (::setsockopt(fd, SOL_SOCKET, receive ? SO_RCVBUF : SO_SNDBUF, &bytes, sizeof bytes) < 0) return fail(error);
    return true;
}

// False with 10035 means the connection is under way, not failed; mapping EINPROGRESS directly
// would give 10036.
bool Connect(int fd, std::uint32_t address, std::uint16_t port, int* error) {
    sockaddr_in a = makeAddress(address, port);
    int r;
    do r = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    while (r < 0 && errno == EINTR);
    if (r == 0) return true;
    // A non-blocking connect under way is "would block" to WinSock.
    *error = errno == EINPROGRESS ? ErrorFromErrno(EWOULDBLOCK) : ErrorFromErrno(errno);
    return false;
}

// Reading SO_ERROR also clears it, so the outcome of a connect can be fetched only once. A failed
// query is itself returned as an error.
int PendingError(int fd) {
    int value = 0;
    socklen_t length = sizeof value;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &length) < 0) return ErrorFromErrno(errno);
    return ErrorFromErrno(value);
}

long Send(int fd, const char* buffer, long length, int* error) {
    ssize_t n;
    // MSG_NOSIGNAL turns a send on a broken connection into EPIPE, reported as 10058, where
    // SIGPIPE would by default end the process. The count returned may be less than length.
    do n = ::send(fd, buffer, static_cast<size_t>(length), MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) *error = ErrorFromErrno(errno);
    return static_cast<long>(n);
}

// Returns 0 when the peer has closed (or length is 0) and -1 with the error set on failure.
long Receive(int fd, char* buffer, long length, int* error) {
    ssize_t n;
    do n = ::recv(fd, buffer, static_cast<size_t>(length), 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) *error = ErrorFromErrno(errno);
    return static_cast<long>(n);
}

// Zero can mean either no data yet or end of stream; -1 means the query failed.
int BytesWaiting(int fd) {
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) < 0) return -1;
    return n;
}

ReadState PeekState(int fd, int* error) {
    char c;
    ssize_t n;
    // MSG_PEEK leaves the byte for the next Receive, and MSG_DONTWAIT keeps this from waiting even
    // on a blocking socket.
    do n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n > 0) return ReadState::Data;
    if (n == 0) return ReadState::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadState::WouldBlock;
    *error = ErrorFromErrno(errno);
    return ReadState::Failed;
}

void Close(int fd) {
    if (fd >= 0) ::close(fd);
}

bool HostName(char* buffer, int length, int* error) {
    char name[256] = {};
    // The last byte is held back and stays zero, so strlen finds an end even if the system cuts
    // the name short.
    if (::gethostname(name, sizeof name - 1) < 0) return fail(error);
    size_t need = std::strlen(name) + 1;
    size_t room = static_cast<size_t>(length);
    // Length must be at least 1, or room - 1 wraps around. For "host" (need 5) and room 3, "ho" is
    // copied, a terminator follows, and the call fails with 10014.
    std::memcpy(buffer, name, need <= room ? need : room - 1);
    if (need > room) {
        buffer[room - 1] = 0;
        *error = ErrorFromErrno(EFAULT);
        return false;
    }
    return true;
}

bool ParseAddress(const char* text, std::uint32_t* address) {
    in_addr a{};
    // inet_aton also takes short forms: "127.1" becomes 127.0.0.1.
    if (::inet_aton(text, &a) == 0) return false;
    *address = a.s_addr;
    return true;
}

void FormatAddress(std::uint32_t address, char out[16]) {
    in_addr a{};
    a.s_addr = address;
    if (!::inet_ntop(AF_INET, &a, out, 16)) out[0] = 0;
}

// Runs on a worker thread, so it blocks freely, touches no shared state and returns everything by
// value.
LookupResult Lookup(const std::string& name) {
    LookupResult result;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type, getaddrinfo may list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    int r = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (r != 0) {
        result.error = ErrorFromResolver(r);
        return result;
    }
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr) continue;
        // getaddrinfo puts the canonical name in the first entry only, so it is taken where found.
        if (result.officialName.empty() && a->ai_canonname) result.officialName = a->ai_canonname;
        std::uint32_t address = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        bool seen = false;
        // Repeated addresses are dropped while the resolver's order is kept.
        for (std::uint32_t s : result.addresses) seen = seen || s == address;
        if (!seen) result.addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    if (result.addresses.empty()) result.error = 11004;  // a name with no address
    // With no canonical name given, the name asked for stands in, so the host entry has a name.
    if (result.officialName.empty()) result.officialName = name;
    return result;
}

}  // namespace winsock_sys
