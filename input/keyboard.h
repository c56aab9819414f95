// Keys to bytes: the modifier state, the fixed US-layout translation, the
// user's redefinitions and the terminal window's key-down handling.
#pragma once
#include <cstdint>
#include "platform/types.h"

typedef struct keyboard_redefine {
    std::uint8_t keyboard_character;  // the key code that is redefined
    char keyboard_output[100];        // what it sends; "^m" is Return, "^e" Escape
    struct keyboard_redefine* next;
} KEYBOARD_REDEFINE;

// Modifier bits of Keyboard_Mode.
constexpr std::uint16_t KM_LEFT_SHIFT = 1, KM_RIGHT_SHIFT = 2, KM_CTRL = 4, KM_CTRL2 = 8, KM_CAPS = 16;
constexpr std::uint16_t KM_SHIFT_MASK = 3, KM_CTRL_MASK = 12;

// Key codes of the cursor and editing keys.
constexpr int KEY_UP = 244, KEY_DOWN = 245, KEY_LEFT = 246, KEY_RIGHT = 247, KEY_INSERT = 248, KEY_DELETE = 249,
              KEY_HOME = 250, KEY_END = 251;

extern std::uint16_t Keyboard_Mode;
extern KEYBOARD_REDEFINE* keyboard_list;
extern std::int16_t Bs_Is_Del;
// Enter also sends a line feed (a setting of the settings dialog).
extern std::int16_t Return_With_NL;

// The key code of a key-down: 1..255 a key, 0 a modifier handled, -1 none.
std::int16_t Interp_Scan(WPARAM wParam, LPARAM lParam);
// Forgets a released Shift or Ctrl key.
int Keyup_Scan(WPARAM wParam, LPARAM lParam);
// The bytes a redefinition sends, NUL-terminated, at most 99 of them.
void translate_keyboard(const KEYBOARD_REDEFINE* key, char* buf);
void add_keyboard_redefine(std::uint8_t key_char, const char* out_string);
void remove_keyboard_redefine(KEYBOARD_REDEFINE* old_define);
// The first record for key code k, or null.
KEYBOARD_REDEFINE* find_keyboard_redefine(int k);
// The keypad's digits and operators, installed when the terminal window is created.
void add_keypad_redefines();
// The default text of a keypad code, or null when it has none.
const char* keypad_default(int k);
// Removes every record, head first (terminal window destruction).
void remove_all_keyboard_redefines();
// The terminal window's WM_KEYDOWN: translate, redefine, line mode or send.
void Terminal_Key_Down(HWND hWnd, WPARAM wParam, LPARAM lParam);
