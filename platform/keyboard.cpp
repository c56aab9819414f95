// Physical keys to virtual-key numbers and set-1 scan codes (US layout), and
// key events from the toolkit to WM_KEYDOWN / WM_SYSKEYDOWN messages.
#include "platform/keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/message_queue.h"
#include "platform/window_internal.h"
#include "platform/window_widgets.h"

namespace {

// Turns key events into posted key messages and keeps the key state that GetKeyState reports. A Qt
// event is first reduced to an X11-style key code, either the native one or one rebuilt from the
// Qt key, then to a scan code with its extended flag, and from there to a virtual key through one
// of two tables. Real and simulated keys meet in deliverKey, which updates the shared keyDown and
// keyToggled arrays, builds the data word and posts the message. The order of steps there matters,
// because KeyData reads keyDown while the word is being built.
constexpr int VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D, VK_OEM_102 = 0xE2;

// Virtual key of each set-1 scan code without the extended prefix (0x00..0x58).
constexpr unsigned char kPlainScanToVk[0x59] = {
    0,          VK_ESCAPE,  '1',        '2',        '3',         '4',        '5',        '6',        // 00
    '7',        '8',        '9',        '0',        VK_OEM_MINUS, VK_OEM_PLUS, VK_BACK,  VK_TAB,     // 08
    'Q',        'W',        'E',        'R',        'T',         'Y',        'U',        'I',        // 10
    'O',        'P',        VK_OEM_4,   VK_OEM_6,   VK_RETURN,   VK_CONTROL, 'A',        'S',        // 18
    'D',        'F',        'G',        'H',        'J',         'K',        'L',        VK_OEM_1,   // 20
    VK_OEM_7,   VK_OEM_3,   VK_SHIFT,   VK_OEM_5,   'Z',         'X',        'C',        'V',        // 28
    'B',        'N',        'M',        VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2, VK_SHIFT,  VK_MULTIPLY, // 30
    VK_MENU,    VK_SPACE,   VK_CAPITAL, VK_F1,      VK_F1 + 1,   VK_F1 + 2,  VK_F1 + 3,  VK_F1 + 4,  // 38
    VK_F1 + 5,  VK_F1 + 6,  VK_F1 + 7,  VK_F1 + 8,  VK_F10,      VK_NUMLOCK, VK_SCROLL,  VK_NUMPAD0 + 7, // 40
    VK_NUMPAD0 + 8, VK_NUMPAD0 + 9, VK_SUBTRACT, VK_NUMPAD0 + 4, VK_NUMPAD0 + 5, VK_NUMPAD0 + 6, VK_ADD, VK_NUMPAD0 + 1, // 48
    VK_NUMPAD0 + 2, VK_NUMPAD0 + 3, VK_NUMPAD0, VK_DECIMAL, 0,   0,          VK_OEM_102, VK_F1 + 10, // 50
    VK_F12,                                                                                        // 58
};

// The same scan code names different keys with and without the prefix: 0x47 is keypad 7 in the
// plain table but Home here. A result of 0 makes deliverKey drop the key.
int extendedScanToVk(int scan) {
    switch (scan) {
        case 0x1C: return VK_RETURN;  // keypad Enter
        case 0x1D: return VK_CONTROL;
        case 0x35: return VK_DIVIDE;
        case 0x37: return VK_SNAPSHOT;
        case 0x38: return VK_MENU;
        case 0x47: return VK_HOME;
        case 0x48: return VK_UP;
        case 0x49: return VK_PRIOR;
        case 0x4B: return VK_LEFT;
        case 0x4D: return VK_RIGHT;
        case 0x4F: return VK_END;
        case 0x50: return VK_DOWN;
        case 0x51: return VK_NEXT;
        case 0x52: return VK_INSERT;
        case 0x53: return VK_DELETE;
        case 0x5B: return VK_LWIN;
        case 0x5C: return VK_RWIN;
        case 0x5D: return VK_APPS;
        default: return 0;
    }
}

// Indexed by virtual key, so the left and right Shift, Ctrl and Alt keys each share one entry per
// pair.
unsigned char keyDown[256];
// Only the entries for Caps Lock, Num Lock and Scroll Lock ever change; deliverKey flips them on a
// first press.
unsigned char keyToggled[256];

// For toolkits that give no native key code: the Linux key code of a Qt key.
unsigned linuxCodeFromQtKey(int key, bool keypad) {
    // The two tables run in parallel, in keyboard order, with the rows starting at codes 16, 30
    // and 44. 'S' is at index 11 and gives 31, which is 0x1F, the place of 'S' in kPlainScanToVk.
    static const char* letters = "QWERTYUIOPASDFGHJKLZXCVBNM";
    static const unsigned letterCodes[26] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                             33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    if (key >= 'A' && key <= 'Z') {
        for (int i = 0; i < 26; ++i)
            if (letters[i] == key) return letterCodes[i];
    }
    // The keypad must be tested before the general cases, since Qt uses the same key values for
    // both places. Key_7 gives 71 here but 8 from the digit row; Key_Home gives 71 here but 102
    // further down.
    if (keypad) {
        switch (key) {
            case Qt::Key_7: case Qt::Key_Home: return 71;
            case Qt::Key_8: case Qt::Key_Up: return 72;
            case Qt::Key_9: case Qt::Key_PageUp: return 73;
            case Qt::Key_Minus: return 74;
            case Qt::Key_4: case Qt::Key_Left: return 75;
            case Qt::Key_5: case Qt::Key_Clear: return 76;
            case Qt::Key_6: case Qt::Key_Right: return 77;
            case Qt::Key_Plus: return 78;
            case Qt::Key_1: case Qt::Key_End: return 79;
            case Qt::Key_2: case Qt::Key_Down: return 80;
            case Qt::Key_3: case Qt::Key_PageDown: return 81;
            case Qt::Key_0: case Qt::Key_Insert: return 82;
            case Qt::Key_Period: case Qt::Key_Delete: return 83;
            case Qt::Key_Asterisk: return 55;
            case Qt::Key_Slash: return 98;
            case Qt::Key_Enter: return 96;
            default: break;
        }
    }
    // Digits 1 to 9 have consecutive codes, so Key_5 gives 2 + 4 = 6. Zero follows 9 on the
    // keyboard and is handled in the switch as 11.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) return 2 + (key - Qt::Key_1);
    // F1 to F10 are consecutive, so F3 gives 61. F11 and F12 break the run at 87 and 88 and need
    // their own cases.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F10) return 59 + (key - Qt::Key_F1);
    // Qt reports the character produced, so a shifted symbol is listed with the key that carries
    // it on a US layout: '!' gives 2, the same as the digit 1.
    switch (key) {
        case Qt::Key_0: return 11;
        case Qt::Key_Escape: return 1;
        case Qt::Key_Minus: case Qt::Key_Underscore: return 12;
        case Qt::Key_Equal: case Qt::Key_Plus: return 13;
        case Qt::Key_Backspace: return 14;
        case Qt::Key_Tab: case Qt::Key_Backtab: return 15;
        case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 26;
        case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 27;
        case Qt::Key_Return: return 28;
        case Qt::Key_Enter: return 96;
        case Qt::Key_Control: return 29;
        case Qt::Key_Semicolon: case Qt::Key_Colon: return 39;
        case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 40;
        case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 41;
        case Qt::Key_Shift: return 42;
        case Qt::Key_Backslash: case Qt::Key_Bar: return 43;
        case Qt::Key_Comma: case Qt::Key_Less: return 51;
        case Qt::Key_Period: case Qt::Key_Greater: return 52;
        case Qt::Key_Slash: case Qt::Key_Question: return 53;
        case Qt::Key_Alt: return 56;
        case Qt::Key_Space: return 57;
        case Qt::Key_CapsLock: return 58;
        case Qt::Key_NumLock: return 69;
        case Qt::Key_ScrollLock: return 70;
        case Qt::Key_F11: return 87;
        case Qt::Key_F12: return 88;
        case Qt::Key_Home: return 102;
        case Qt::Key_Up: return 103;
        case Qt::Key_PageUp: return 104;
        case Qt::Key_Left: return 105;
        case Qt::Key_Right: return 106;
        case Qt::Key_End: return 107;
        case Qt::Key_Down: return 108;
        case Qt::Key_PageDown: return 109;
        case Qt::Key_Insert: return 110;
        case Qt::Key_Delete: return 111;
        case Qt::Key_Pause: return 119;
        case Qt::Key_AltGr: return 100;
        case Qt::Key_Exclam: return 2;
        case Qt::Key_At: return 3;
        case Qt::Key_NumberSign: return 4;
        case Qt::Key_Dollar: return 5;
        case Qt::Key_Percent: return 6;
        case Qt::Key_AsciiCircum: return 7;
        case Qt::Key_Ampersand: return 8;
        case Qt::Key_ParenLeft: return 10;
        case Qt::Key_ParenRight: return 11;
        // Zero stands for an unknown key. DeliverKeyEvent adds 8, KeyFromX11Keycode takes it off
        // again, and scan code 0 has virtual key 0, so nothing is posted.
        default: return 0;
    }
}

}  // namespace

// Only the low byte of the scan code is used. A plain code above 0x58 lies past the table and
// keeps vk at 0, as does an extended code the switch doesn't list.
KeyNumbers KeyFromScan(int scan, bool extended) {
    KeyNumbers k;
    k.scan = scan & 0xFF;
    k.extended = extended;
    if (extended)
        k.vk = extendedScanToVk(k.scan);
    else if (k.scan < static_cast<int>(sizeof kPlainScanToVk))
        k.vk = kPlainScanToVk[k.scan];
    return k;
}

KeyNumbers KeyFromX11Keycode(unsigned keycode) {
    // The subtraction below is unsigned, so a smaller key code would wrap to a huge number.
    if (keycode < 8) return KeyNumbers{};
    unsigned code = keycode - 8;  // the Linux key code
    // Up to 0x58 the Linux key codes equal the set-1 scan codes, so no translation is needed: key
    // code 38 becomes 30, or 0x1E, which is 'A'. Higher codes have to be mapped one by one; key
    // code 111 becomes 103, then extended 0x48, which is Up.
    if (code < 0x59) return KeyFromScan(static_cast<int>(code), false);
    switch (code) {
        case 96: return KeyFromScan(0x1C, true);   // keypad Enter
        case 97: return KeyFromScan(0x1D, true);   // right Ctrl
        case 98: return KeyFromScan(0x35, true);   // keypad /
        case 99: return KeyFromScan(0x37, true);   // Print Screen
        case 100: return KeyFromScan(0x38, true);  // right Alt
        case 102: return KeyFromScan(0x47, true);
        case 103: return KeyFromScan(0x48, true);
        case 104: return KeyFromScan(0x49, true);
        case 105: return KeyFromScan(0x4B, true);
        case 106: return KeyFromScan(0x4D, true);
        case 107: return KeyFromScan(0x4F, true);
        case 108: return KeyFromScan(0x50, true);
        case 109: return KeyFromScan(0x51, true);
        case 110: return KeyFromScan(0x52, true);
        case 111: return KeyFromScan(0x53, true);
        // Built by hand because Pause carries scan code 0x45, which the plain table assigns to Num
        // Lock.
        case 119: {  // Pause
            KeyNumbers k;
            k.vk = VK_PAUSE;
            k.scan = 0x45;
            return k;
        }
        case 125: return KeyFromScan(0x5B, true);
        case 126: return KeyFromScan(0x5C, true);
        case 127: return KeyFromScan(0x5D, true);
        default: return KeyNumbers{};
    }
}

// For 'A' (scan code 0x1E) with Alt up, a first press gives 0x001E0001, a repeat 0x401E0001 and a
// release 0xC01E0001. Bit 29 comes from the current state of Alt, so the result depends on when
// this is called.
LPARAM KeyData(const KeyNumbers& key, bool release, bool repeat) {
    DWORD v = 1u | (static_cast<DWORD>(key.scan & 0xFF) << 16);
    if (key.extended) v |= 1u << 24;
    if (keyDown[VK_MENU]) v |= 1u << 29;
    if (release || repeat) v |= 1u << 30;
    if (release) v |= 1u << 31;
    return static_cast<LPARAM>(v);
}

short GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    // Bit 15 is the sign bit of the short, so a key that is down gives a negative value. A lock
    // key that is on but not held gives 1.
    return static_cast<short>((keyDown[vk] ? 0x8000 : 0) | (keyToggled[vk] ? 1 : 0));
}

static void deliverKey(HWND hWnd, const KeyNumbers& key, bool release, bool repeat) {
    if (!key.vk) return;
    // Repeats are left out, or holding Caps Lock would keep flipping its state.
    if (!release && !repeat && (key.vk == VK_CAPITAL || key.vk == VK_NUMLOCK || key.vk == VK_SCROLL))
        keyToggled[key.vk] ^= 1;
    bool altHeld = keyDown[VK_MENU] != 0;
    if (!release) keyDown[key.vk] = 1;
    // A press is recorded before this call and a release after it, so the data word has bit 29 set
    // for both the press and the release of Alt itself.
    LPARAM data = KeyData(key, release, repeat);
    if (release) keyDown[key.vk] = 0;
    // F10 counts as a system key even without Alt.
    bool system = altHeld || key.vk == VK_MENU || key.vk == VK_F10;
    UINT msg = release ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // The state arrays change now but the message waits in the queue, so GetKeyState may already
    // reflect later keys when the program handles this one.
    PostMessage(hWnd, msg, static_cast<WPARAM>(key.vk), data);
}

void DeliverKeyEvent(HWND hWnd, QKeyEvent* event, bool release) {
    // While a key is held, Qt can report release and press pairs. Dropping these releases leaves
    // the program a run of key-down messages and one final key-up.
    if (release && event->isAutoRepeat()) return;
    KeyNumbers key;
    if (event->nativeScanCode() != 0)
        key = KeyFromX11Keycode(event->nativeScanCode());
    else
        key = KeyFromX11Keycode(linuxCodeFromQtKey(event->key(), (event->modifiers() & Qt::KeypadModifier) != 0) + 8);
    deliverKey(hWnd, key, release, !release && event->isAutoRepeat());
}

// Joins the path after the Qt event has been decoded, so it changes the same key state as a real
// key. It never marks a press as a repeat.
void SimulateKey(HWND hWnd, unsigned x11Keycode, bool release) {
    KeyNumbers key = KeyFromX11Keycode(x11Keycode);
    deliverKey(hWnd, key, release, false);
}
