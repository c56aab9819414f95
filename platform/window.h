// Window classes, windows, their geometry, update areas and scroll bars.
// Every window keeps its pixels in a backing image; all drawing goes there
// and the toolkit only presents it.
#pragma once
#include "platform/types.h"

class QImage;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;
    int cbClsExtra = 0;
    int cbWndExtra = 0;
    HINSTANCE hInstance = 0;
    HICON hIcon = 0;
    HCURSOR hCursor = 0;
    HBRUSH hbrBackground = nullptr;
    const char* lpszMenuName = nullptr;
    const char* lpszClassName = nullptr;
};

struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HINSTANCE hInstance = 0;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
    const char* lpszClass = nullptr;
};

BOOL RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* className, HINSTANCE hInst);
HCURSOR LoadCursor(HINSTANCE hInst, HCURSOR id);

// Creates a window of a registered class; WM_CREATE runs inside. A result
// of -1 from WM_CREATE destroys the window and returns nullptr.
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE hInst, void* param);
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);
BOOL ShowWindow(HWND hWnd, int cmd);
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL MoveWindow(HWND hWnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetClientRect(HWND hWnd, RECT* rect);
BOOL GetWindowRect(HWND hWnd, RECT* rect);
BOOL SetWindowText(HWND hWnd, const char* text);
int GetWindowText(HWND hWnd, char* buffer, int size);
HWND SetFocus(HWND hWnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
HWND GetParent(HWND hWnd);
BOOL EnableWindow(HWND hWnd, BOOL enable);
int GetSystemMetrics(int index);
BOOL SetCursorToClass(HWND hWnd);

// Update areas and painting.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};
BOOL InvalidateRect(HWND hWnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hWnd, const RECT* rect);
BOOL GetUpdateRect(HWND hWnd, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hWnd);
HDC BeginPaint(HWND hWnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps);
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
// Moves the pixels inside `scroll` (clipped to `clip`) by (dx, dy); the area
// uncovered inside the clip is added to the update area with SW_INVALIDATE.
int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updateRect,
                   UINT flags);
BOOL ScrollWindow(HWND hWnd, int dx, int dy, const RECT* scroll, const RECT* clip);

// Window scroll bars (WS_VSCROLL / WS_HSCROLL) and scroll-bar controls (SB_CTL).
int SetScrollPos(HWND hWnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hWnd, int bar);
BOOL SetScrollRange(HWND hWnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hWnd, int bar, int* minPos, int* maxPos);

// The frame's extra size for a style (window size less client size), with
// or without a menu bar.
void FrameExtra(DWORD style, bool hasMenu, int* dx, int* dy);

// For tests and benchmarks: the window's backing image (client pixels).
const QImage* WindowImage(HWND hWnd);
// Delivers a simulated user action to the window as the toolkit would.
void SimulateUserResize(HWND hWnd, int clientWidth, int clientHeight);
void SimulateMinimize(HWND hWnd);
void SimulateMaximizeButton(HWND hWnd);
void SimulateMouseDown(HWND hWnd, bool right, int x, int y);
