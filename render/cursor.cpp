/*
 * Shows and hides the cursor by flipping Cursor_State and marking its cell; draw_cursor in
 * render/paint.cpp then draws or omits the bar.
 */
#include "render/cursor.h"
#include "input/line_editor.h"
#include "render/paint.h"
#include "terminal/screen_model.h"

std::int16_t Cursor_State = 0;
std::int16_t Cursor_iTimer = 0;

void Cursor_Cell(int* column, int* row) {
    if (Line_Mode && active_line_buffer) {
        // A scrolled line has '<' in column 0, so with offset 10 text position 10 sits in column
        // 1.
        const LINE_MODE_BUFFER* b = active_line_buffer;
        *column = b->offset == 0 ? b->cursor : b->cursor - b->offset + 1;
        *row = Size_Y - 1;
    } else {
        *column = Current_Pos_X;
        *row = Current_Pos_Y;
    }
}

void Cursor_Toggle(HWND hWnd) {
    if (Cursor_State == 1) {
        Cursor_Off(hWnd);
        return;
    }
    // Changed before the cell is marked, because Invalidate_Screen may paint at once and the
    // painter reads it.
    Cursor_State = 1;
    int column, row;
    Cursor_Cell(&column, &row);
    Invalidate_Screen(hWnd, column, row, column, row);
}

void Cursor_Off(HWND hWnd) {
    Cursor_iTimer = 0;
    if (Cursor_State != 1) return;
    Cursor_State = 0;
    int column, row;
    Cursor_Cell(&column, &row);
    Invalidate_Screen(hWnd, column, row, column, row);
}
