// A hidden window that records the socket layer's messages, for the socket
// tests: events (WM_USER + 3) and lookup answers (WM_USER + 1).
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window.h"
#include "platform/winsock.h"

namespace socket_window {

constexpr UINT kEventMessage = WM_USER + 3;
constexpr UINT kLookupMessage = WM_USER + 1;

struct Record {
    UINT message;
    WPARAM wParam;
    WORD low;   // the event, or the lookup's buffer length
    WORD high;  // the error
};

inline std::vector<Record>& Records() {
    static std::vector<Record> records;
    return records;
}
// Called for every recorded message, inside the window procedure.
inline std::function<void(const Record&)>& Hook() {
    static std::function<void(const Record&)> hook;
    return hook;
}

inline LRESULT SOCKETTESTPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kEventMessage || message == kLookupMessage) {
        Record r{message, wParam, LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam))};
        Records().push_back(r);
        if (Hook()) Hook()(r);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

inline HWND Create() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = SOCKETTESTPROC;
        wc.lpszClassName = "SocketTestWindow";
        registered = RegisterClass(&wc);
    }
    Records().clear();
    Hook() = nullptr;
    return CreateWindow("SocketTestWindow", "sockets", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, 0, nullptr);
}

// Pumps messages until `done` holds or `ms` have passed; returns `done()`.
inline bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        PumpMessagesFor(10);
    }
    return done();
}

inline int Count(SOCKET s, long event) {
    int n = 0;
    for (const Record& r : Records())
        if (r.message == kEventMessage && r.wParam == s && r.low == event) ++n;
    return n;
}

}  // namespace socket_window
