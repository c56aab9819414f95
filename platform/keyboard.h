// Key numbers: Windows virtual-key codes and PC set-1 scan codes, mapped
// from the physical key on a US layout.
#pragma once
#include "platform/types.h"

constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
              VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
              VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
              VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60,
              VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
              VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F10 = 0x79, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
              VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
              VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE;

struct KeyNumbers {
    int vk = 0;        // 0: a key the program never sees
    int scan = 0;      // set-1 scan code
    bool extended = false;
};

// From an X11 key code (evdev numbering: the Linux key code plus 8).
KeyNumbers KeyFromX11Keycode(unsigned keycode);
// From a set-1 scan code and the extended flag (also used when the toolkit
// gives no native key code).
KeyNumbers KeyFromScan(int scan, bool extended);
// The key data word of WM_KEYDOWN / WM_KEYUP: repeat count 1, the scan code
// in bits 16-23, bit 24 for extended keys, bits 30-31 for releases.
LPARAM KeyData(const KeyNumbers& key, bool release, bool repeat);
// The state of a key (high bit set while down, low bit toggled for locks),
// as this layer last saw it.
short GetKeyState(int vk);

// For tests: deliver a key press or release to a window as the toolkit would.
void SimulateKey(HWND hWnd, unsigned x11Keycode, bool release);
