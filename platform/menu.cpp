// The least form of menus until their templates exist: no menu bar.
#include "platform/menu.h"

#include "platform/window_internal.h"

QWidget* PlatformMenuBar(HMENU, QWidget*) { return nullptr; }
HMENU LoadMenu(HINSTANCE, const char*) { return nullptr; }
HMENU GetMenu(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    return w ? w->menu : nullptr;
}
DWORD CheckMenuItem(HMENU, UINT, UINT) { return static_cast<DWORD>(-1); }
