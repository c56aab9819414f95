// Socket events as window messages, with WinSock's re-enabling rules:
// each event is posted once and comes again only after the call that
// answers it (recv for FD_READ, a send that would block for FD_WRITE).
// Readiness comes from QSocketNotifier on the main thread; a notifier is
// enabled only while its event may be posted, so nothing spins.
#include <QSocketNotifier>

#include "platform/message_queue.h"
#include "platform/winsock_internal.h"
#include "platform/winsock_sys.h"

namespace winsock_internal {

namespace {

// Filters by the selected events, so callers update their flags whether or not a message goes out.
// A refused connection gives lParam 0x274D0010: error 10061 in the high word, FD_CONNECT in the
// low.
void post(SOCKET s, const Socket& sock, long event, int error) {
    if (sock.hwnd && (sock.events & event))
        PostMessage(sock.hwnd, sock.message, s, MAKELPARAM(static_cast<WORD>(event), static_cast<WORD>(error)));
}

bool selecting(const Socket& sock) { return sock.hwnd && sock.events != 0; }

void updateRead(Socket& sock) {
    if (!sock.readNotifier) return;
    // FD_CLOSE alone also needs this notifier, because the end of the stream shows up as
    // readability.
    bool want = selecting(sock) && (sock.events & (FD_READ | FD_CLOSE)) && sock.connected && !sock.closeTold &&
                sock.readArmed;
    sock.readNotifier->setEnabled(want);
}

void updateWrite(Socket& sock) {
    if (!sock.writeNotifier) return;
    // While connecting, the window and event mask don't matter: onWritable has to run to set
    // connected, even if FD_CONNECT was not asked for.
    bool want = sock.connecting ||
                (selecting(sock) && (sock.events & FD_WRITE) && sock.connected && !sock.closeTold && sock.writeArmed);
    sock.writeNotifier->setEnabled(want);
}

// The socket of a notifier; it lives as long as its notifiers.
Socket* quietFind(SOCKET s) {
    // Find may set an error, and a notifier firing between two program calls must not change what
    // WSAGetLastError reports.
    int saved = WSAGetLastError();
    Socket* sock = Find(s);
    WSASetLastError(saved);
    return sock;
}

// Data waits: tell FD_READ and wait for recv.
void dataWaiting(SOCKET s, Socket& sock) {
    post(s, sock, FD_READ, 0);
    // Unread data keeps the descriptor readable, so without this the notifier would fire again on
    // each pass of the event loop.
    sock.readArmed = false;
    updateRead(sock);
}

void onReadable(SOCKET s) {
    Socket* sock = quietFind(s);
    if (!sock || sock->closeTold) return;
    // Zero or a failed query settles nothing; PeekState then tells a closed stream from one with
    // no data yet.
    if (winsock_sys::BytesWaiting(sock->fd) > 0) {
        dataWaiting(s, *sock);
        return;
    }
    int error = 0;
    switch (winsock_sys::PeekState(sock->fd, &error)) {
    case winsock_sys::ReadState::Data: dataWaiting(s, *sock); return;
    case winsock_sys::ReadState::WouldBlock: return;
    case winsock_sys::ReadState::Closed: error = sock->closeError; break;
    case winsock_sys::ReadState::Failed: break;
    }
    // Set before the two updates, which read it to switch both notifiers off; a closed stream
    // would otherwise stay readable and keep firing.
    sock->closeTold = true;
    post(s, *sock, FD_CLOSE, error);
    updateRead(*sock);
    updateWrite(*sock);
}

void onWritable(SOCKET s) {
    Socket* sock = quietFind(s);
    if (!sock) return;
    if (sock->connecting) {
        sock->connecting = false;
        // A socket turns writable when its connect ends either way, so only the pending error
        // tells success from failure.
        int error = winsock_sys::PendingError(sock->fd);
        if (error != 0) {
            sock->closeTold = true;  // a failed connection tells nothing more
            post(s, *sock, FD_CONNECT, error);
            updateWrite(*sock);
            return;
        }
        sock->connected = true;
        sock->writeArmed = true;
        // Posted ahead of the FD_WRITE below, so the program hears of the connection first.
        post(s, *sock, FD_CONNECT, 0);
        updateRead(*sock);
    }
    if (sock->writeArmed && selecting(*sock) && (sock->events & FD_WRITE) && !sock->closeTold) {
        post(s, *sock, FD_WRITE, 0);
        sock->writeArmed = false;
    }
    updateWrite(*sock);
}

void ensureNotifiers(SOCKET s, Socket& sock) {
    if (sock.readNotifier) return;
    sock.readNotifier = std::make_unique<QSocketNotifier>(sock.fd, QSocketNotifier::Read);
    // A new QSocketNotifier starts enabled; it stays off until updateRead finds a reason for it.
    sock.readNotifier->setEnabled(false);
    // The handler keeps the handle, not a Socket pointer, and looks the socket up again on each
    // activation.
    QObject::connect(sock.readNotifier.get(), &QSocketNotifier::activated, [s] { onReadable(s); });
    sock.writeNotifier = std::make_unique<QSocketNotifier>(sock.fd, QSocketNotifier::Write);
    sock.writeNotifier->setEnabled(false);
    QObject::connect(sock.writeNotifier.get(), &QSocketNotifier::activated, [s] { onWritable(s); });
}

}  // namespace

// Stopping events with a null window is accepted; only a non-empty mask needs a window. The new
// window, message and mask replace the old ones.
int Select(SOCKET s, Socket& sock, HWND hWnd, u_int message, long events) {
    if (events != 0 && !hWnd) {
        SetError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    if (!sock.nonBlocking) {
        int error = 0;
        if (!winsock_sys::SetNonBlocking(sock.fd, &error)) {
            SetError(error);
            return SOCKET_ERROR;
        }
        sock.nonBlocking = true;
    }
    sock.hwnd = hWnd;
    sock.message = message;
    sock.events = events;
    ensureNotifiers(s, sock);
    if (sock.connected && !sock.closeTold) {
        // A condition already true is told at once.
        sock.readArmed = true;
        sock.writeArmed = true;
    }
    updateRead(sock);
    updateWrite(sock);
    return 0;
}

// Creates the notifiers even if WSAAsyncSelect was never called, since the write notifier is what
// notices the end of the connect.
void ConnectStarted(SOCKET s, Socket& sock) {
    ensureNotifiers(s, sock);
    sock.connecting = true;
    updateWrite(sock);
}

void AfterReceive(SOCKET s, Socket& sock) {
    if (!sock.connected || sock.closeTold || !sock.nonBlocking) return;
    sock.readArmed = true;
    // Remaining data is announced here without waiting for the notifier. With none left,
    // updateRead re-enables it to catch new data or the close.
    if (selecting(sock) && (sock.events & FD_READ) && winsock_sys::BytesWaiting(sock.fd) > 0) {
        dataWaiting(s, sock);
        return;
    }
    updateRead(sock);
}

void AfterBlockedSend(SOCKET, Socket& sock) {
    sock.writeArmed = true;
    updateWrite(sock);
}

// Call this while the descriptor is still open, as the notifiers watch it by number. Messages
// already posted are not withdrawn.
void StopEvents(Socket& sock) {
    sock.readNotifier.reset();
    sock.writeNotifier.reset();
    sock.hwnd = nullptr;
    sock.events = 0;
}

}  // namespace winsock_internal

int WSAAsyncSelect(SOCKET s, HWND hWnd, u_int message, long events) {
    winsock_internal::Socket* sock = winsock_internal::Find(s);
    if (!sock) return SOCKET_ERROR;
    return winsock_internal::Select(s, *sock, hWnd, message, events);
}
