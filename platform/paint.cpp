// Painting a window: BeginPaint/EndPaint over the update rectangle, and the
// default window procedure.
#include <QWidget>

#include "platform/gdi.h"
#include "platform/gdi_internal.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "platform/window_internal.h"
#include "platform/window_widgets.h"

HDC BeginPaint(HWND hWnd, PAINTSTRUCT* ps) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !ps) return nullptr;
    HDC dc = GetDC(hWnd);
    dc->paintDC = true;
    ps->hdc = dc;
    ps->rcPaint = w->hasUpdate ? w->update : RECT{};
    ps->fErase = w->eraseUpdate ? TRUE : FALSE;
    bool erase = w->eraseUpdate;
    // The update area is cleared before the erase message goes out, so an area invalidated by that
    // handler counts as new and is not lost.
    w->hasUpdate = false;
    w->eraseUpdate = false;
    w->update = RECT{};
    SetPaintClip(dc, ps->rcPaint);
    if (erase) {
        // A handler that returns 0 leaves fErase TRUE, which tells the painter that the background
        // is still to be drawn.
        if (SendMessage(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0)) ps->fErase = FALSE;
    }
    return dc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps) {
    if (!ps || !ps->hdc) return FALSE;
    ReleaseDC(hWnd, ps->hdc);
    return TRUE;
}

LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w) return 0;
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint takes the update area away; left in place, it would make GetMessage
            // produce WM_PAINT over and over.
            BeginPaint(hWnd, &ps);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            if (!w->cls.background || !dc) return 0;
            RECT r;
            GetClientRect(hWnd, &r);
            POINT old;
            // The client rectangle starts at 0,0, so the origin is moved there for the fill and
            // then set back for the caller's drawing.
            SetViewportOrgEx(dc, 0, 0, &old);
            FillRect(dc, &r, w->cls.background);
            SetViewportOrgEx(dc, old.x, old.y, nullptr);
            return 1;
        }
        case WM_CLOSE:
            DestroyWindow(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are masked off because Windows reserves them for its own use.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE: SendMessage(hWnd, WM_CLOSE, 0, 0); return 0;
                case SC_MINIMIZE: ShowWindow(hWnd, SW_MINIMIZE); return 0;
                case SC_MAXIMIZE:
                    if (w->frame) w->frame->showMaximized();
                    return 0;
                case SC_RESTORE: ShowWindow(hWnd, SW_RESTORE); return 0;
                default: return 0;
            }
        case WM_SYSKEYDOWN:
            // Posted, not sent, so the close runs from the message loop after this key is handled:
            // SC_CLOSE sends WM_CLOSE, whose default destroys the window.
            if (wParam == 0x73 /* F4 */) PostMessage(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        default:
            return 0;
    }
}
