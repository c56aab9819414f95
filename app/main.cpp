// Entry point until the terminal window exists: an empty window titled
// "Zentyl" that ends the program when it is closed.
#include "platform/application.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace {
LRESULT HOUSEWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}
}  // namespace

int main(int argc, char** argv) {
    PlatformInit(argc, argv);
    WNDCLASS wc;
    wc.lpfnWndProc = HOUSEWNDPROC;
    wc.lpszClassName = "Zentyl";
    RegisterClass(&wc);
    HWND w = CreateWindow("Zentyl", "Zentyl", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                          nullptr, 0, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PlatformShutdown();
    return static_cast<int>(msg.wParam);
}
