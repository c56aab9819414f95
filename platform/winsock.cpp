// Registration, the socket handles and the plain socket calls.
#include "platform/winsock.h"

#include <QSocketNotifier>
#include <cstring>
#include <map>

#include "platform/winsock_internal.h"
#include "platform/winsock_sys.h"

namespace winsock_internal {

namespace {
// Counts WSAStartup calls not yet matched by WSACleanup. The other calls work only while it is
// above zero, apart from the error accessors and the address text conversions.
int startCount = 0;
// One value for all sockets. A call that succeeds here does not reset it, so it means something
// only right after a failure.
int lastError = 0;
// Owns each Socket. Pointers from Find stay valid while other handles come and go, until
// closesocket or closeAll removes that entry.
std::map<SOCKET, std::unique_ptr<Socket>> sockets;
SOCKET nextHandle = 1;
constexpr std::size_t maxSockets = 1024;
}  // namespace

void SetError(int error) { lastError = error; }

// Sets WSANOTINITIALISED itself, so callers just return their own failure value.
bool Started() {
    if (startCount > 0) return true;
    SetError(WSANOTINITIALISED);
    return false;
}

// On nullptr the error is already set, to WSANOTINITIALISED or WSAENOTSOCK, and callers must not
// set another.
Socket* Find(SOCKET s) {
    if (!Started()) return nullptr;
    auto it = sockets.find(s);
    if (it == sockets.end()) {
        SetError(WSAENOTSOCK);
        return nullptr;
    }
    return it->second.get();
}

namespace {

// Handles 1..0xFFFE, handed out in turn so that a closed handle is not met
// again soon; 0 and INVALID_SOCKET are never used.
SOCKET newHandle() {
    // One full round of the handle range. With at most 1024 sockets open, a free number turns up
    // long before the round ends.
    for (int tries = 0; tries < 0xFFFE; ++tries) {
        SOCKET h = nextHandle;
        // After 0xFFFE the count goes back to 1, stepping over 0.
        nextHandle = nextHandle >= 0xFFFE ? 1 : static_cast<SOCKET>(nextHandle + 1);
        if (!sockets.count(h)) return h;
    }
    return INVALID_SOCKET;
}

// Walks the map directly because Find refuses every handle once startCount has reached zero.
void closeAll() {
    for (auto& [handle, sock] : sockets) {
        // Events stop before the descriptor closes, since the system may give the same number to
        // the next one opened.
        StopEvents(*sock);
        winsock_sys::Close(sock->fd);
    }
    sockets.clear();
}

// Reads an AF_INET address record given by the program.
bool takeAddress(const sockaddr* name, int nameLength, std::uint32_t* address, std::uint16_t* port) {
    if (!name || nameLength < static_cast<int>(sizeof(sockaddr_in))) {
        SetError(WSAEFAULT);
        return false;
    }
    sockaddr_in in;
    // Copied out rather than read through a cast, so the program's buffer needs no particular
    // alignment. Address and port are passed on without swapping bytes.
    std::memcpy(static_cast<void*>(&in), name, sizeof in);
    if (in.sin_family != AF_INET) {
        SetError(WSAEAFNOSUPPORT);
        return false;
    }
    *address = in.sin_addr.s_addr;
    *port = in.sin_port;
    return true;
}

}  // namespace
}  // namespace winsock_internal

using namespace winsock_internal;

// Failures are returned directly and not stored for WSAGetLastError. Only a successful call raises
// startCount and so needs a matching WSACleanup.
int WSAStartup(WORD versionRequested, LPWSADATA data) {
    if (!data) return WSAEFAULT;
    *data = WSADATA{};
    data->wHighVersion = MAKEWORD(1, 1);
    BYTE major = LOBYTE(versionRequested), minor = HIBYTE(versionRequested);
    if (major < 1) {
        data->wVersion = MAKEWORD(1, 1);
        return WSAVERNOTSUPPORTED;
    }
    // The major version is in the low byte. A request for 1.0 gets 1.0, while 1.1 or 2.2 gets 1.1;
    // a major of 0 was refused above.
    data->wVersion = major == 1 && minor == 0 ? MAKEWORD(1, 0) : MAKEWORD(1, 1);
    std::strcpy(data->szDescription, "WinSock 1.1 interface over POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = static_cast<unsigned short>(maxSockets);
    data->iMaxUdpDg = 0;
    ++startCount;
    return 0;
}

int WSACleanup() {
    if (!Started()) return SOCKET_ERROR;
    // After two startups the first cleanup only lowers the count to 1; the second closes the
    // sockets and cancels the lookups.
    if (--startCount == 0) {
        closeAll();
        CancelAllLookups();
    }
    return 0;
}

int WSAGetLastError() { return lastError; }
void WSASetLastError(int error) { lastError = error; }

// Returns SOCKET_ERROR on either path; only the stored error tells whether the library was
// started.
int WSACancelBlockingCall() {
    if (Started()) SetError(WSAEINVAL);
    return SOCKET_ERROR;
}

SOCKET socket(int af, int type, int protocol) {
    if (!Started()) return INVALID_SOCKET;
    if (af != AF_INET) {
        SetError(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM) {
        SetError(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (protocol != 0 && protocol != IPPROTO_TCP) {
        SetError(WSAEPROTONOSUPPORT);
        return INVALID_SOCKET;
    }
    if (sockets.size() >= maxSockets) {
        SetError(WSAEMFILE);
        return INVALID_SOCKET;
    }
    // The handle is chosen before the descriptor is opened, so running out of handles leaves
    // nothing to close.
    SOCKET h = newHandle();
    if (h == INVALID_SOCKET) {
        SetError(WSAEMFILE);
        return INVALID_SOCKET;
    }
    int error = 0;
    int fd = winsock_sys::OpenTcp(&error);
    if (fd < 0) {
        SetError(error);
        return INVALID_SOCKET;
    }
    auto sock = std::make_unique<Socket>();
    sock->fd = fd;
    sockets[h] = std::move(sock);
    return h;
}

int bind(SOCKET s, const sockaddr* name, int nameLength) {
    Socket* sock = Find(s);
    std::uint32_t address;
    std::uint16_t port;
    // The handle is checked first, so a bad handle is reported even when the address is bad too.
    if (!sock || !takeAddress(name, nameLength, &address, &port)) return SOCKET_ERROR;
    int error = 0;
    if (!winsock_sys::Bind(sock->fd, address, port, &error)) {
        SetError(error);
        return SOCKET_ERROR;
    }
    return 0;
}

int getsockname(SOCKET s, sockaddr* name, int* nameLength) {
    Socket* sock = Find(s);
    if (!sock) return SOCKET_ERROR;
    // nameLength works both ways: the room available on entry, the size written on return.
    if (!name || !nameLength || *nameLength < static_cast<int>(sizeof(sockaddr_in))) {
        SetError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    sockaddr_in in;
    std::uint32_t address;
    std::uint16_t port;
    int error = 0;
    if (!winsock_sys::LocalName(sock->fd, &address, &port, &error)) {
        SetError(error);
        return SOCKET_ERROR;
    }
    in.sin_family = AF_INET;
    in.sin_port = port;
    in.sin_addr.s_addr = address;
    std::memcpy(static_cast<void*>(name), &in, sizeof in);
    *nameLength = sizeof in;
    return 0;
}

int setsockopt(SOCKET s, int level, int optionName, const char* optionValue, int optionLength) {
    Socket* sock = Find(s);
    if (!sock) return SOCKET_ERROR;
    if (level != SOL_SOCKET) {
        SetError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    if (optionName != SO_RCVBUF && optionName != SO_SNDBUF) {
        SetError(WSAENOPROTOOPT);
        return SOCKET_ERROR;
    }
    // Lengths 1 and 3, zero and negatives are refused. Anything above 4 passes, but only its first
    // four bytes are read.
    if (!optionValue || optionLength < 2 || optionLength == 3) {
        SetError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    int value;
    if (optionLength == 2) {  // the 16-bit program's int
        std::uint16_t v16;
        std::memcpy(&v16, optionValue, 2);
        // Widened without sign, so a 16-bit 0x8000 asks for 32768 bytes and not -32768.
        value = v16;
    } else {
        std::int32_t v32;
        std::memcpy(&v32, optionValue, 4);
        value = v32;
    }
    int error = 0;
    if (!winsock_sys::SetBufferSize(sock->fd, optionName == SO_RCVBUF, value, &error)) {
        SetError(error);
        return SOCKET_ERROR;
    }
    return 0;
}

int connect(SOCKET s, const sockaddr* name, int nameLength) {
    Socket* sock = Find(s);
    std::uint32_t address;
    std::uint16_t port;
    if (!sock || !takeAddress(name, nameLength, &address, &port)) return SOCKET_ERROR;
    if (sock->connected) {
        SetError(WSAEISCONN);
        return SOCKET_ERROR;
    }
    if (sock->connecting) {
        SetError(WSAEALREADY);
        return SOCKET_ERROR;
    }
    int error = 0;
    bool done = winsock_sys::Connect(sock->fd, address, port, &error);
    // In blocking mode the result is final here, and connected is set at once.
    if (!sock->nonBlocking) {
        if (!done) {
            SetError(error);
            return SOCKET_ERROR;
        }
        sock->connected = true;
        return 0;
    }
    if (!done && error != WSAEWOULDBLOCK) {
        SetError(error);
        return SOCKET_ERROR;
    }
    // Even a connection made at once is told by FD_CONNECT.
    ConnectStarted(s, *sock);
    // A non-blocking connect returns SOCKET_ERROR even when it succeeded at once; callers must
    // take WSAEWOULDBLOCK as "under way". It is set after ConnectStarted so that this is the code
    // left behind.
    SetError(WSAEWOULDBLOCK);
    return SOCKET_ERROR;
}

int send(SOCKET s, const char* buffer, int length, int) {
    Socket* sock = Find(s);
    if (!sock) return SOCKET_ERROR;
    if (!buffer || length < 0) {
        SetError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (!sock->connected) {
        SetError(WSAENOTCONN);
        return SOCKET_ERROR;
    }
    if (length == 0) return 0;
    int error = 0;
    long n = winsock_sys::Send(sock->fd, buffer, length, &error);
    if (n < 0) {
        SetError(error);
        // A full send buffer is the one failure passed on to the event code; other errors are only
        // reported.
        if (error == WSAEWOULDBLOCK) AfterBlockedSend(s, *sock);
        return SOCKET_ERROR;
    }
    return static_cast<int>(n);
}

int recv(SOCKET s, char* buffer, int length, int) {
    Socket* sock = Find(s);
    if (!sock) return SOCKET_ERROR;
    if (!buffer || length < 0) {
        SetError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    if (!sock->connected) {
        SetError(WSAENOTCONN);
        return SOCKET_ERROR;
    }
    int error = 0;
    long n = length == 0 ? 0 : winsock_sys::Receive(sock->fd, buffer, length, &error);
    // Keeps the first real receive error; later ones do not replace it, and WSAEWOULDBLOCK does
    // not count.
    if (n < 0 && error != WSAEWOULDBLOCK && sock->closeError == 0) sock->closeError = error;
    // Runs after every receive attempt, including failed and zero-length ones. The error is set
    // afterwards, so the caller sees the receive's own code.
    AfterReceive(s, *sock);
    if (n < 0) {
        SetError(error);
        return SOCKET_ERROR;
    }
    return static_cast<int>(n);
}

int closesocket(SOCKET s) {
    Socket* sock = Find(s);
    if (!sock) return SOCKET_ERROR;
    StopEvents(*sock);
    winsock_sys::Close(sock->fd);
    // Frees the Socket, so sock must not be used after this.
    sockets.erase(s);
    return 0;
}

int gethostname(char* name, int nameLength) {
    if (!Started()) return SOCKET_ERROR;
    if (!name || nameLength <= 0) {
        SetError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    int error = 0;
    if (!winsock_sys::HostName(name, nameLength, &error)) {
        SetError(error);
        return SOCKET_ERROR;
    }
    return 0;
}

// Needs no WSAStartup and stores no error; INADDR_NONE is the only sign of failure.
DWORD inet_addr(const char* text) {
    std::uint32_t address;
    if (!text || !winsock_sys::ParseAddress(text, &address)) return INADDR_NONE;
    return address;
}

char* inet_ntoa(in_addr address) {
    // Fits the longest dotted address, 15 characters and the terminator. Every call shares this
    // buffer, so a caller must copy the text before the next one.
    static char text[16];
    winsock_sys::FormatAddress(address.s_addr, text);
    return text;
}
