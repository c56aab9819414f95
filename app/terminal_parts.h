// What the terminal window makes and frees around its life: the fonts of its
// own size changes, the lists, the buffers and the other window classes.
#pragma once
#include <cstdint>
#include "platform/types.h"

// The terminal fonts of the window's own size changes.
void recreate_terminal_font(HDC hDC, int cellHeight);
void delete_terminal_fonts(HDC hDC);
void free_terminal_lists();
extern std::int16_t Flasher_Mode;
// Buffers and the other window classes.
bool allocate_terminal_buffers();
void free_terminal_buffers();
void delete_display_bitmap();
int register_secondary_classes();
