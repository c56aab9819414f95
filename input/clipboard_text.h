// The clipboard as the line editor uses it: plain text only. Kept in the
// process until the window-system layer's clipboard is there to call.
#pragma once
#include "platform/types.h"

// False when the clipboard cannot be opened.
bool clipboard_open(HWND owner);
void clipboard_close();
// Empties the clipboard and puts a copy of the text on it.
bool clipboard_set_text(const char* text, int length);
// The clipboard's text block (not NUL-terminated past *size), or null.
const char* clipboard_get_text(int* size);

// For tests: make the next opens fail.
void clipboard_fail_open(bool fail);
