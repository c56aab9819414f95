// The far end of the socket tests: small loopback servers written directly
// on POSIX sockets (kept apart from platform/winsock.h, whose record names
// are the same as the system's).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace socket_peer {

// A listening socket on 127.0.0.1; *port gets its port (host order).
int Listen(std::uint16_t* port);
// A loopback port with nothing listening on it.
std::uint16_t ClosedPort();
// Waits up to timeoutMs for a connection; -1 when none came.
int Accept(int listener, int timeoutMs);
bool SendAll(int fd, const std::string& data, int timeoutMs);
// Reads until `count` bytes came, the peer closed, or the time ran out.
std::string Read(int fd, std::size_t count, int timeoutMs);
void SetReceiveBuffer(int fd, int bytes);
void Close(int fd);
// Closes with a reset (RST) instead of an orderly close.
void Reset(int fd);

}  // namespace socket_peer
