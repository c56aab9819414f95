// A WinSock-1.1-like socket interface over non-blocking POSIX sockets.
//
// The calls, records and numbers are those a 16-bit WinSock program uses:
// SOCKET is a small unsigned handle (INVALID_SOCKET 0xFFFF), errors come
// back through WSAGetLastError as WinSock codes, socket events arrive as
// window messages (WSAAsyncSelect) and host lookups answer with a window
// message (WSAAsyncGetHostByName).
//
// This header takes the place of the POSIX socket headers: a source file
// includes either this one or <sys/socket.h>/<netinet/in.h>/<netdb.h>,
// never both (the record names are the same).
#pragma once
#include <bit>
#include <cstdint>

#include "platform/types.h"

// The same types as the system's own BSD names; WinSock's 32-bit u_long is
// DWORD here, since the system's u_long has 64 bits.
using u_char = unsigned char;
using u_short = unsigned short;
using u_int = unsigned int;

using SOCKET = WORD;
constexpr SOCKET INVALID_SOCKET = 0xFFFF;
constexpr int SOCKET_ERROR = -1;

constexpr WORD MAKEWORD(BYTE low, BYTE high) { return static_cast<WORD>(low | (high << 8)); }
constexpr BYTE LOBYTE(WORD w) { return static_cast<BYTE>(w & 0xFF); }
constexpr BYTE HIBYTE(WORD w) { return static_cast<BYTE>((w >> 8) & 0xFF); }

// Address families, socket types, protocols.
constexpr int AF_UNSPEC = 0;
constexpr int AF_INET = 2;
constexpr int PF_INET = AF_INET;
constexpr int SOCK_STREAM = 1;
constexpr int SOCK_DGRAM = 2;
constexpr int IPPROTO_IP = 0;
constexpr int IPPROTO_TCP = 6;
constexpr DWORD INADDR_ANY = 0x00000000;
constexpr DWORD INADDR_LOOPBACK = 0x7F000001;
constexpr DWORD INADDR_NONE = 0xFFFFFFFF;

// Socket options (level SOL_SOCKET). The value may be 16 bits (length 2)
// or 32 bits (length 4).
constexpr int SOL_SOCKET = 0xFFFF;
constexpr int SO_SNDBUF = 0x1001;
constexpr int SO_RCVBUF = 0x1002;

struct in_addr {
    DWORD s_addr = 0;  // network byte order
};

struct sockaddr {
    u_short sa_family = 0;
    char sa_data[14] = {};
};

struct sockaddr_in {
    short sin_family = 0;
    u_short sin_port = 0;  // network byte order
    struct in_addr sin_addr;
    char sin_zero[8] = {};
};

// A host entry as WSAAsyncGetHostByName writes it into the caller's buffer:
// the record first, then the lists and texts it points to.
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;
};
using HOSTENT = hostent;
using LPHOSTENT = hostent*;

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;
struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
    char szDescription[WSADESCRIPTION_LEN + 1] = {};
    char szSystemStatus[WSASYS_STATUS_LEN + 1] = {};
    unsigned short iMaxSockets = 0;
    unsigned short iMaxUdpDg = 0;
    char* lpVendorInfo = nullptr;
};
using LPWSADATA = WSADATA*;

// Socket events (low word of the event message's lParam).
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

constexpr WORD WSAGETSELECTEVENT(LPARAM lParam) { return LOWORD(static_cast<DWORD>(lParam)); }
constexpr WORD WSAGETSELECTERROR(LPARAM lParam) { return HIWORD(static_cast<DWORD>(lParam)); }
constexpr WORD WSAGETASYNCBUFLEN(LPARAM lParam) { return LOWORD(static_cast<DWORD>(lParam)); }
constexpr WORD WSAGETASYNCERROR(LPARAM lParam) { return HIWORD(static_cast<DWORD>(lParam)); }

// Error codes.
constexpr int WSABASEERR = 10000;
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAENOTEMPTY = 10066;
constexpr int WSAEPROCLIM = 10067;
constexpr int WSAEUSERS = 10068;
constexpr int WSAEDQUOT = 10069;
constexpr int WSAESTALE = 10070;
constexpr int WSAEREMOTE = 10071;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
// A system error with no WinSock counterpart is reported as this base plus
// the system's own number, which lies outside every WinSock code.
constexpr int WSA_UNMAPPED_BASE = 20000;

// Byte order.
constexpr u_short htons(u_short v) {
    if constexpr (std::endian::native == std::endian::little) return static_cast<u_short>((v >> 8) | (v << 8));
    return v;
}
constexpr u_short ntohs(u_short v) { return htons(v); }
constexpr DWORD htonl(DWORD v) {
    if constexpr (std::endian::native == std::endian::little)
        return ((v & 0xFF) << 24) | ((v & 0xFF00) << 8) | ((v >> 8) & 0xFF00) | (v >> 24);
    return v;
}
constexpr DWORD ntohl(DWORD v) { return htonl(v); }

// Registration. WSAStartup agrees version 1.1 for any request of 1.1 or
// later (1.0 for 1.0) and returns 0, or returns an error code. Every
// successful WSAStartup needs one WSACleanup; the last one closes every
// socket and cancels every lookup; WSACleanup with nothing to undo fails
// with WSANOTINITIALISED.
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int error);
// There are no blocking calls to cancel: fails with WSAEINVAL.
int WSACancelBlockingCall();

// Sockets. Failures return SOCKET_ERROR (INVALID_SOCKET for socket) and set
// the error for WSAGetLastError. A socket blocks until WSAAsyncSelect.
SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const struct sockaddr* name, int nameLength);
int getsockname(SOCKET s, struct sockaddr* name, int* nameLength);
int setsockopt(SOCKET s, int level, int optionName, const char* optionValue, int optionLength);
// Non-blocking: WSAEWOULDBLOCK while the connection is being made;
// FD_CONNECT tells the outcome.
int connect(SOCKET s, const struct sockaddr* name, int nameLength);
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int closesocket(SOCKET s);

// Events as window messages: wParam the socket, lParam's low word the
// event, its high word the error. `events` 0 stops them. The socket becomes
// non-blocking for good.
// FD_CONNECT: once, when the connection is made or has failed.
// FD_WRITE: after the connection is made, and after a send that would have
//   blocked, once there is room again.
// FD_READ: when data waits, and again after each recv that leaves data.
// FD_CLOSE: once, after the data before it has been read; error 0 for a
//   close by the peer, WSAECONNRESET for a reset.
// A call on a connected socket re-arms FD_READ and FD_WRITE, so that a
// condition already true is told at once.
int WSAAsyncSelect(SOCKET s, HWND hWnd, u_int message, long events);

// Host lookup, answered by `message` to `hWnd`: wParam the task handle,
// lParam's high word the error (0, or WSAHOST_NOT_FOUND .. WSANO_DATA,
// WSAENOBUFS), low word the buffer length used or needed. On success the
// host entry lies at the start of `buffer` (give it pointer alignment).
// Returns the task handle, or 0 with the error for WSAGetLastError.
WORD WSAAsyncGetHostByName(HWND hWnd, u_int message, const char* name, char* buffer, int bufferLength);
// After a successful cancel no answer arrives and the buffer is untouched.
int WSACancelAsyncRequest(WORD task);

int gethostname(char* name, int nameLength);
// Dotted address to network byte order; INADDR_NONE when not an address.
DWORD inet_addr(const char* text);
// Network byte order to dotted text, in a buffer that the next call reuses.
char* inet_ntoa(struct in_addr address);
