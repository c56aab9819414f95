// Least forms of what other subsystems provide to the terminal window until
// their own files replace them.
#pragma once
#include <cstdint>
#include "platform/types.h"

// The terminal fonts of the window's own size changes.
void recreate_terminal_font(HDC hDC, int cellHeight);
void delete_terminal_fonts(HDC hDC);
void free_terminal_lists();
extern std::int16_t Flasher_Mode;
// Dialogs of the keyboard redefinitions and reactive commands (weak least
// forms that close at once, until the input subsystem's take their place).
BOOL KEYBOARDPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL REACTIVEPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
// Buffers and the other window classes.
bool allocate_terminal_buffers();
void free_terminal_buffers();
void delete_display_bitmap();
int register_secondary_classes();
