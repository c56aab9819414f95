// The POSIX side of the socket layer, in terms that need neither the POSIX
// socket headers nor platform/winsock.h (their record names clash).
// Addresses and ports are in network byte order; every failure gives a
// WinSock error code in *error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace winsock_sys {

// errno and resolver (getaddrinfo) results to WinSock codes.
int ErrorFromErrno(int errnoValue);
int ErrorFromResolver(int resolverResult);

int OpenTcp(int* error);  // a blocking TCP socket, or -1
bool SetNonBlocking(int fd, int* error);
bool Bind(int fd, std::uint32_t address, std::uint16_t port, int* error);
bool LocalName(int fd, std::uint32_t* address, std::uint16_t* port, int* error);
bool SetBufferSize(int fd, bool receive, int bytes, int* error);
bool Connect(int fd, std::uint32_t address, std::uint16_t port, int* error);
int PendingError(int fd);  // the outcome of a connect: 0 or a WinSock code
long Send(int fd, const char* buffer, long length, int* error);
long Receive(int fd, char* buffer, long length, int* error);
int BytesWaiting(int fd);  // -1 when not known

// What a readable socket with no bytes waiting means.
enum class ReadState { Data, WouldBlock, Closed, Failed };
ReadState PeekState(int fd, int* error);
void Close(int fd);

bool HostName(char* buffer, int length, int* error);
bool ParseAddress(const char* text, std::uint32_t* address);
void FormatAddress(std::uint32_t address, char out[16]);

struct LookupResult {
    int error = 0;
    std::string officialName;
    std::vector<std::uint32_t> addresses;
};
// Blocks: run it on a worker thread.
LookupResult Lookup(const std::string& name);

}  // namespace winsock_sys
