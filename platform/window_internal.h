// Inside the window layer: what a window is made of. Other files of the
// platform layer (dialogs, menus, sockets) use it; the program never does.
#pragma once
#include <QImage>
#include <string>
#include <vector>
#include "platform/pixel_surface.h"
#include "platform/types.h"
#include "platform/window.h"

class QWidget;
class QScrollBar;
class FrameWidget;
class ClientWidget;

struct WindowClassEntry {
    std::string name;
    WNDPROC proc = nullptr;
    HCURSOR cursor = 0;
    HBRUSH background = nullptr;
    UINT style = 0;
};

struct PlatformWindow {
    WindowClassEntry cls;
    DWORD style = 0;
    std::string title;
    HWND parent = nullptr;
    HMENU menu = nullptr;
    int serial = 0;             // creation order
    QWidget* widget = nullptr;  // the toolkit widget standing for the window
    FrameWidget* frame = nullptr;    // top-level windows made by CreateWindow
    ClientWidget* client = nullptr;  // shows the backing image
    QWidget* menuBar = nullptr;
    QScrollBar* bars[2] = {nullptr, nullptr};  // SB_HORZ, SB_VERT
    PixelSurface surface;  // client pixels
    QImage snapshot;       // a copy of them for readers of WindowImage
    std::uint64_t snapshotVersion = ~0ull;
    bool presentPending = false;
    RECT presentDirty;     // changed pixels not yet on the screen
    int x = 0, y = 0;    // outer top-left on the screen
    int cw = 0, ch = 0;  // client size
    bool visible = false, minimized = false, shownOnce = false, destroying = false, enabled = true;
    bool hasUpdate = false, eraseUpdate = false;
    RECT update;
    int sbMin[2] = {0, 0}, sbMax[2] = {0, 0}, sbPos[2] = {0, 0};
    int sbTrack[2] = {0, 0};  // where the user is dragging the thumb
    void* extra = nullptr;  // owned by the layer piece that made a foreign window (dialogs)
    void (*destroyExtra)(HWND) = nullptr;
};

// The live window behind a handle, or nullptr once destroyed.
PlatformWindow* LiveWindow(HWND hWnd);
// Windows in creation order (live ones only).
const std::vector<HWND>& AllWindows();
// Wraps a widget made elsewhere in the layer (dialogs, controls) as a window
// with the given procedure; WM_CREATE is not sent.
HWND WrapForeignWindow(QWidget* widget, WNDPROC proc, HWND parent, DWORD style);
// Marks pixels as changed; they reach the screen at most once per frame.
void PresentWindow(PlatformWindow* w, const RECT* changed = nullptr);
// Called by the message loop: the window that needs a paint next, or nullptr.
HWND WindowNeedingPaint();
// Defined by the menu piece: a menu bar widget for a menu, owned by `parent`.
QWidget* PlatformMenuBar(HMENU menu, QWidget* parent);
void DropMessagesFor(HWND hWnd);  // removes queued messages and timers of a destroyed window
// Removes every window without sending messages (the end of the process).
void DiscardAllWindows();
