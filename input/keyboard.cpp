/*
 * Turns key messages into codes and codes into the bytes for the host or the edit line.
 * Interp_Scan and Keyup_Scan share Keyboard_Mode, so both must see the key messages for the
 * modifiers to stay right. Terminal_Key_Down takes the code, looks it up in the list of
 * redefinitions, and passes the resulting text either to the line editor or to the connection. The
 * list owns its records, which are allocated and freed here.
 */
#include "input/keyboard.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "app/startup.h"
#include "input/line_editor.h"
#include "input/send_capture.h"
#include "link/telnet.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"

std::uint16_t Keyboard_Mode = 0;
KEYBOARD_REDEFINE* keyboard_list = nullptr;
// Only 0 makes Backspace give 127; other values, such as the -1 it starts with, give 8.
std::int16_t Bs_Is_Del = -1;
// Set by the setup file and the settings dialog; read only by the key handling.
std::int16_t Return_With_NL = 0;

namespace {

constexpr int SCAN_LEFT_SHIFT = 0x2A, SCAN_RIGHT_SHIFT = 0x36, SCAN_CTRL = 0x1D, SCAN_CTRL2 = 0x1E;

// The scan code is in bits 16 to 23 of lParam: 0x002A0001 gives 0x2A, the left Shift.
int scan_code(LPARAM lParam) { return static_cast<int>((static_cast<DWORD>(lParam) >> 16) & 0xFF); }

// The shifted characters of the digit row and the punctuation keys.
int shifted_character(int key) {
    // Indexed by the digit itself: key 0x32, the 2, gives '@'.
    static const char digits[] = ")!@#$%^&*(";
    if (key >= 0x30 && key <= 0x39) return digits[key - 0x30];
    switch (key) {
    case 0xBA: return ':';
    case 0xBB: return '+';
    case 0xBC: return '<';
    case 0xBD: return '_';
    case 0xBE: return '>';
    case 0xBF: return '?';
    case 0xC0: return '~';
    case 0xDB: return '{';
    case 0xDC: return '|';
    case 0xDD: return '}';
    case 0xDE: return '"';
    default: return -1;
    }
}

int plain_character(int key) {
    if (key >= 0x30 && key <= 0x39) return key;
    switch (key) {
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return -1;
    }
}

struct KeypadDefault {
    int code;
    const char* text;
};
// Code 236 has no entry, so keypad_default returns null for it.
const KeypadDefault KEYPAD_DEFAULTS[] = {{224, "0"}, {225, "1"}, {226, "2"}, {227, "3"}, {228, "4"},
                                         {229, "5"}, {230, "6"}, {231, "7"}, {232, "8"}, {233, "9"},
                                         {234, "*"}, {235, "+"}, {237, "-"}, {238, "."}, {239, "/"}};

}  // namespace

// The order of the steps decides the result: modifiers first, then keys that have one code
// whatever is held down, and only then those that Ctrl, Shift or Caps Lock change. Besides
// returning a code it updates Keyboard_Mode.
std::int16_t Interp_Scan(WPARAM wParam, LPARAM lParam) {
    const int key = static_cast<int>(wParam);
    const int scan = scan_code(lParam);
    const bool shift = (Keyboard_Mode & KM_SHIFT_MASK) != 0;
    const bool ctrl = (Keyboard_Mode & KM_CTRL_MASK) != 0;

    // 1. Modifier keys.
    if (key == 0x10 && scan == SCAN_LEFT_SHIFT) return Keyboard_Mode |= KM_LEFT_SHIFT, 0;
    if (key == 0x10 && scan == SCAN_RIGHT_SHIFT) return Keyboard_Mode |= KM_RIGHT_SHIFT, 0;
    // Caps Lock flips on each key-down and is not touched by Keyup_Scan, unlike the other modifier
    // bits.
    if (key == 0x14) return Keyboard_Mode ^= KM_CAPS, 0;
    if (key == 0x11 && scan == SCAN_CTRL) return Keyboard_Mode |= KM_CTRL, 0;
    if (key == 0x11 && scan == SCAN_CTRL2) return Keyboard_Mode |= KM_CTRL2, 0;
    // A Shift or Ctrl with another scan code leaves the mode as it is, since Keyup_Scan could not
    // clear a bit for it.
    if (key == 0x10 || key == 0x11) return -1;

    // 2. Tab.
    if (key == 0x09) return 9;
    // 3. Function keys: plain 128.., Shift 200.., Ctrl 212..; both count as none.
    if (key >= 0x70 && key <= 0x7B) {
        // F3 is key 0x72, so n is 2 and the codes are 130 plain, 202 with Shift and 214 with Ctrl.
        const int n = key - 0x70;
        if (shift && !ctrl) return static_cast<std::int16_t>(200 + n);
        if (ctrl && !shift) return static_cast<std::int16_t>(212 + n);
        return static_cast<std::int16_t>(128 + n);
    }
    // 4. Cursor and editing keys, whatever the modifiers.
    switch (key) {
    case 0x26: return KEY_UP;
    case 0x28: return KEY_DOWN;
    case 0x25: return KEY_LEFT;
    case 0x27: return KEY_RIGHT;
    case 0x2D: return KEY_INSERT;
    case 0x2E: return KEY_DELETE;
    case 0x24: return KEY_HOME;
    case 0x23: return KEY_END;
    // Page Up and Page Down give the same codes as Ctrl+B and Ctrl+F, so a redefinition of one
    // holds for the other as well.
    case 0x21: return 2;
    case 0x22: return 6;
    default: break;
    }
    // 5. Numeric keypad.
    if (key >= 0x60 && key <= 0x6F) return static_cast<std::int16_t>(224 + (key - 0x60));
    // 6. Escape, Backspace, Return, Space.
    if (key == 0x1B) return 27;
    if (key == 0x08) return Bs_Is_Del == 0 ? 127 : 8;
    if (key == 0x0D) return 13;
    if (key == 0x20) return 32;
    // 7. Letters, then Caps Lock swaps the case of letters (not of control codes).
    if (key >= 0x41 && key <= 0x5A) {
        int k;
        // Ctrl+C is 0x43 - 64 = 3. The results 1 to 26 lie outside both letter ranges below, so
        // Caps Lock leaves them alone.
        if (ctrl) k = key - 64;
        else if (!shift) k = key + 32;
        else k = key;
        if (Keyboard_Mode & KM_CAPS) {
            // With Shift and Caps Lock together, 'A' turns back into 'a'.
            if (k >= 'A' && k <= 'Z') k += 32;
            else if (k >= 'a' && k <= 'z') k -= 32;
        }
        return static_cast<std::int16_t>(k);
    }
    // 8. Ctrl with the other keys.
    if (ctrl) {
        switch (key) {
        case 0x36: return 30;
        case 0xBD: return 31;
        case 0xDC: return 28;
        case 0xDD: return 29;
        default: return -1;
        }
    }
    // 9. Shifted characters.
    if (shift) {
        const int k = shifted_character(key);
        if (k > 0) return static_cast<std::int16_t>(k);
        return -1;  // no unshifted key is left for it below
    }
    // 10. Unshifted digits and punctuation; 11. anything else.
    return static_cast<std::int16_t>(plain_character(key));
}

// Each side has its own bit, told apart by scan code: with both Shift keys down the bits are 3,
// and releasing the left one leaves 2, so Shift still counts as held.
int Keyup_Scan(WPARAM wParam, LPARAM lParam) {
    const int key = static_cast<int>(wParam);
    const int scan = scan_code(lParam);
    if (key == 0x10 && scan == SCAN_LEFT_SHIFT && (Keyboard_Mode & KM_LEFT_SHIFT)) Keyboard_Mode &= ~KM_LEFT_SHIFT;
    if (key == 0x10 && scan == SCAN_RIGHT_SHIFT && (Keyboard_Mode & KM_RIGHT_SHIFT)) Keyboard_Mode &= ~KM_RIGHT_SHIFT;
    if (key == 0x11 && scan == SCAN_CTRL && (Keyboard_Mode & KM_CTRL)) Keyboard_Mode &= ~KM_CTRL;
    if (key == 0x11 && scan == SCAN_CTRL2 && (Keyboard_Mode & KM_CTRL2)) Keyboard_Mode &= ~KM_CTRL2;
    return 0;
}

// buf must have room for 100 bytes. A '^' before any other letter is copied as it stands.
void translate_keyboard(const KEYBOARD_REDEFINE* key, char* buf) {
    const char* s = key->keyboard_output;
    const std::size_t limit = sizeof key->keyboard_output - 1;
    std::size_t i = 0, o = 0;
    while (i < limit && s[i] && o < limit) {
        // At the last usable position the next character is taken as 0, so the look-ahead stays
        // inside the array.
        const char next = i + 1 < limit ? s[i + 1] : 0;
        if (s[i] == '^' && (next == 'm' || next == 'M')) {
            buf[o++] = 13;
            // With local echo "a^m" becomes the three bytes 'a', 13, 10; the extra test keeps the
            // line feed within the limit.
            if (Local_Echo && o < limit) buf[o++] = 10;
            i += 2;
        } else if (s[i] == '^' && (next == 'e' || next == 'E')) {
            buf[o++] = 27;
            i += 2;
        } else {
            buf[o++] = s[i++];
        }
    }
    buf[o] = 0;
}

KEYBOARD_REDEFINE* find_keyboard_redefine(int k) {
    for (KEYBOARD_REDEFINE* r = keyboard_list; r; r = r->next)
        if (r->keyboard_character == k) return r;
    return nullptr;
}

// Removes the older records for the key first, so a key has at most one. out_string must therefore
// not point into such a record, which is freed before the text is copied.
void add_keyboard_redefine(std::uint8_t key_char, const char* out_string) {
    for (KEYBOARD_REDEFINE* old = find_keyboard_redefine(key_char); old; old = find_keyboard_redefine(key_char))
        remove_keyboard_redefine(old);
    auto* rec = static_cast<KEYBOARD_REDEFINE*>(std::malloc(sizeof(KEYBOARD_REDEFINE)));
    if (!rec) return;  // no memory: the key keeps no definition
    rec->next = nullptr;
    rec->keyboard_character = key_char;
    // Longer text is cut to 99 characters, and null is stored as empty text.
    std::snprintf(rec->keyboard_output, sizeof rec->keyboard_output, "%s", out_string ? out_string : "");
    if (!keyboard_list) {
        keyboard_list = rec;
        return;
    }
    // New records go to the end, so the list keeps the order in which keys were defined.
    KEYBOARD_REDEFINE* last = keyboard_list;
    while (last->next) last = last->next;
    last->next = rec;
}

void remove_keyboard_redefine(KEYBOARD_REDEFINE* old_define) {
    if (!old_define) return;
    if (keyboard_list == old_define) {
        keyboard_list = old_define->next;
    } else {
        KEYBOARD_REDEFINE* prev = keyboard_list;
        while (prev && prev->next != old_define) prev = prev->next;
        // A record that is not in the list is left alone and not freed.
        if (!prev) return;  // not in the list
        prev->next = old_define->next;
    }
    std::free(old_define);
}

void remove_all_keyboard_redefines() {
    while (keyboard_list) remove_keyboard_redefine(keyboard_list);
}

const char* keypad_default(int k) {
    for (const KeypadDefault& d : KEYPAD_DEFAULTS)
        if (d.code == k) return d.text;
    return nullptr;
}

// Replaces what these codes had before, so user definitions for keypad keys have to be added after
// this call.
void add_keypad_redefines() {
    for (const KeypadDefault& d : KEYPAD_DEFAULTS) add_keyboard_redefine(static_cast<std::uint8_t>(d.code), d.text);
}

void Terminal_Key_Down(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    const int k = Interp_Scan(wParam, lParam);
    // Stops both for a modifier, 0, and for a key without a code, -1.
    if (k <= 0) return;
    char text[100];
    if (const KEYBOARD_REDEFINE* r = find_keyboard_redefine(k)) {
        translate_keyboard(r, text);
    } else {
        text[0] = static_cast<char>(k);
        text[1] = 0;
    }
    // The line editor gets the key code as a byte, so an arrow key reaches it as 244 to 247 and
    // not as an escape sequence.
    if (Line_Mode) {
        line_mode_interp(text);
        return;
    }
    const char* out = text;
    // The choice goes by the key code, so the fixed texts of the arrow keys, Home and End win over
    // a redefinition here.
    switch (k) {
    case KEY_UP: out = ANSICursorKeys ? "\33[A" : "\33OA"; break;
    case KEY_DOWN: out = ANSICursorKeys ? "\33[B" : "\33OB"; break;
    case KEY_RIGHT: out = ANSICursorKeys ? "\33[C" : "\33OC"; break;
    case KEY_LEFT: out = ANSICursorKeys ? "\33[D" : "\33OD"; break;
    case KEY_HOME: out = ":0\r"; break;
    case KEY_END: out = ":$\r"; break;
    case 13:
        // Without either setting, Return sends the text it already has: its redefinition or a
        // single 13.
        if (Local_Echo || Return_With_NL) out = "\r\n";
        break;
    default: break;
    }
    const int n = static_cast<int>(std::strlen(out));
    if (n == 0) return;  // a redefinition with empty text sends nothing
    input_output_string(out, n);
    if (Local_Echo) IO_String(hWnd, out);
}
