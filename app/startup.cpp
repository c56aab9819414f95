// The entry point: keeps the command line, numbers this copy, registers the
// window classes and creates the terminal window, then runs the message loop.
#include "app/startup.h"

#include <cstdio>
#include <cstring>

#include "app/terminal_parts.h"
#include "config/settings.h"
#include "terminal/map_window.h"
#include "app/termwndproc.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "terminal/screen_model.h"

HINSTANCE hInst = 0;
HINSTANCE Prev_hInst = 0;
SETUPDATA SetUpData = {1};
char* Command_Line_String = nullptr;
HWND Main_hWnd = nullptr;

int is_frame_thick(const char* name) {
    char section[20];
    std::snprintf(section, sizeof section, "Zentyl%d", 1);
    return GetPrivateProfileInt(section, "Boarder_On", 0, name) != 0 ? 1 : 0;
}

void set_idle_title(HWND hWnd) {
    char title[40];
    if (SetUpData.instance_num == 1)
        std::snprintf(title, sizeof title, "Zentyl");
    else
        std::snprintf(title, sizeof title, "Zentyl %d", SetUpData.instance_num);
    SetWindowText(hWnd, title);
}

HWND create_terminal_window(int nCmdShow) {
    GetProfileString("Zentyl", "Default_Config", "", Config_Name, sizeof Config_Name);
    DWORD style = is_frame_thick(Config_Name) ? WS_OVERLAPPEDWINDOW
                                              : (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    HWND w = CreateWindow("Zentyl", "Zentyl", style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr,
                          LoadMenu(hInst, "MainMenu"), hInst, nullptr);
    if (!w) return nullptr;
    Main_hWnd = w;
    ShowWindow(w, nCmdShow);
    UpdateWindow(w);
    return w;
}

int TermInit(int nCmdShow) {
    WNDCLASS wc;
    wc.lpfnWndProc = TERMWNDPROC;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursor(0, IDC_UPARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "Zentyl";
    if (!RegisterClass(&wc)) {
        MessageBox(nullptr, "Zentyl could not register Terminal", "Error", MB_OK);
        return 0;
    }
    create_terminal_window(nCmdShow);
    if (!register_secondary_classes()) return 0;
    return 1;
}

int OverlayTermInit(int nCmdShow) {
    // Each process has its own classes here; registering the terminal's again is harmless.
    WNDCLASS wc;
    wc.lpfnWndProc = TERMWNDPROC;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursor(0, IDC_UPARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "Zentyl";
    RegisterClass(&wc);
    register_secondary_classes();
    create_terminal_window(nCmdShow);
    return 1;
}

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, const char* lpCmdLine, int nCmdShow) {
    Prev_hInst = hPrevInstance;
    hInst = hInstance;
    size_t n = lpCmdLine ? std::strlen(lpCmdLine) : 0;
    Command_Line_String = new char[n + 1];
    if (n) std::memcpy(Command_Line_String, lpCmdLine, n);
    Command_Line_String[n] = 0;
    // The instance number was found by the caller's registry of running copies.
    Size_Y = 25;
    int ok = Prev_hInst == 0 ? TermInit(nCmdShow) : OverlayTermInit(nCmdShow);
    if (!ok) return 0;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
