// State shared by the files of the socket layer.
#pragma once
#include <memory>

#include "platform/winsock.h"

class QSocketNotifier;

namespace winsock_internal {

struct Socket {
    int fd = -1;
    bool nonBlocking = false;
    // Event delivery (WSAAsyncSelect).
    HWND hwnd = nullptr;
    u_int message = 0;
    long events = 0;
    bool connecting = false;    // connect under way, FD_CONNECT not yet told
    bool connected = false;
    bool readArmed = true;      // FD_READ may be posted (re-armed by recv)
    bool writeArmed = false;    // FD_WRITE may be posted (connect, blocked send)
    bool closeTold = false;     // FD_CLOSE posted, or the connection failed
    int closeError = 0;         // a failure met by recv, told with FD_CLOSE
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
};

// The open socket with this handle, or nullptr (error set to WSAENOTSOCK,
// or WSANOTINITIALISED when the layer is not started).
Socket* Find(SOCKET s);
bool Started();  // sets WSANOTINITIALISED when not
void SetError(int error);

// Event delivery, in winsock_select.cpp.
int Select(SOCKET s, Socket& sock, HWND hWnd, u_int message, long events);
void ConnectStarted(SOCKET s, Socket& sock);
void AfterReceive(SOCKET s, Socket& sock);
void AfterBlockedSend(SOCKET s, Socket& sock);
void StopEvents(Socket& sock);

// Lookups, in winsock_lookup.cpp.
void CancelAllLookups();

}  // namespace winsock_internal
