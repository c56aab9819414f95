/*
 * Carries out escape sequences on the screen model: moving the cursor, erasing, shifting lines and
 * characters, and setting modes, colours and the scroll region. The actions with parameters take n
 * and p as strParam returns them, where a negative n means the private marker was present. Rows
 * and columns count from 0, but Scroll_Top and Scroll_Bottom count from 1. Changes go into the
 * three cell arrays first, and the affected area is then repainted or invalidated. Current_At_80
 * marks a wrap still pending at the last column, which an action must resolve or drop.
 */
#include "terminal/actions.h"
#include <cstdio>
#include <cstring>
#include "input/line_editor.h"
#include "link/send.h"
#include "render/cursor.h"
#include "render/paint.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"

namespace {

// The count after "0 means 1"; below 1 (a negative parameter) does nothing.
int amount(int n, const std::int16_t* p) {
    // Sequences with several parameters or the private marker give 0, so the callers ignore them.
    // A negative p[0] is passed on, and the callers' test for less than 1 rejects it.
    if (n != 1) return 0;
    return p[0] == 0 ? 1 : p[0];
}

int clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Both ends are included; the caller must keep row and columns inside the arrays.
void blank_cells(int row, int from, int to, std::uint8_t color, std::uint8_t status) {
    for (int x = from; x <= to; ++x) {
        current_char[row][x] = 32;
        current_color[row][x] = color;
        current_status[row][x] = status;
    }
}

}  // namespace

void Resolve_Wrap() {
    // After a character in the last column the cursor stays there with this flag set. On the last
    // row only the column changes.
    if (Current_At_80 != 1) return;
    Current_Pos_X = 0;
    if (Current_Pos_Y + 1 <= Size_Y - 1) ++Current_Pos_Y;
    else Current_Pos_Y = static_cast<std::int16_t>(Size_Y - 1);
    Current_At_80 = 0;
}

void Cursor_Up(HWND hWnd, int n, const std::int16_t* p) {
    int by = amount(n, p);
    if (by < 1) return;
    int old_row = Current_Pos_Y, row = old_row - by;
    // Only a move that crosses the region's top scrolls, and by one row however far it would go.
    // With Scroll_Top 5 and the cursor on row 5, up 3 scrolls once and stops on row 4. A cursor
    // already above the region moves freely up to row 0.
    if (old_row >= Scroll_Top - 1 && row < Scroll_Top - 1) {
        Paint_Screen(hWnd);
        Scroll_Page_Up(hWnd, Scroll_Top, Scroll_Bottom);
        row = Scroll_Top - 1;
    }
    Current_Pos_Y = static_cast<std::int16_t>(clamp(row, 0, Size_Y - 1));
}

void Cursor_Down(HWND hWnd, int n, const std::int16_t* p) {
    int by = amount(n, p);
    if (by < 1) return;
    int old_row = Current_Pos_Y, row = old_row + by;
    // Scroll_Bottom counts from 1, so as an index it is the first row below the region. With a
    // region of 1 to 24, one down from row 23 reaches 24, scrolls once and stays on 23.
    if (old_row < Scroll_Bottom && row >= Scroll_Bottom) {
        Paint_Screen(hWnd);
        Scroll_Page(hWnd, Scroll_Top, Scroll_Bottom);
        row = Scroll_Bottom - 1;
    }
    Current_Pos_Y = static_cast<std::int16_t>(clamp(row, 0, Size_Y - 1));
}

void Cursor_Forward(int n, const std::int16_t* p) {
    int by = amount(n, p);
    if (by < 1) return;
    Current_Pos_X = static_cast<std::int16_t>(clamp(Current_Pos_X + by, 0, 79));
}

void Cursor_Back(int n, const std::int16_t* p) {
    int by = amount(n, p);
    if (by < 1) return;
    Current_Pos_X = static_cast<std::int16_t>(clamp(Current_Pos_X - by, 0, 79));
}

void Cursor_Position(HWND hWnd, int n, const std::int16_t* p) {
    // An absolute move drops the pending wrap instead of resolving it, since the old position no
    // longer matters.
    Current_At_80 = 0;
    Cursor_Off(hWnd);
    // The 0 is clamped to 1 below, so these values lead to row 0, column 0.
    std::int16_t home[2] = {0, 1};
    if (std::strcmp(ESC_Code, "[;") == 0 || std::strcmp(ESC_Code, "[") == 0) {
        n = 2;
        p = home;
    }
    if (n == 1) {
        Current_Pos_Y = static_cast<std::int16_t>(clamp(p[0], 1, Size_Y) - 1);
        Current_Pos_X = 0;
    } else if (n == 2) {
        // Parameters count from 1 and are clamped before the shift: 5 and 10 give row 4, column 9,
        // and a 0 counts as 1. Other parameter counts leave the cursor where it is.
        Current_Pos_Y = static_cast<std::int16_t>(clamp(p[0], 1, Size_Y) - 1);
        Current_Pos_X = static_cast<std::int16_t>(clamp(p[1], 1, 80) - 1);
    }
}

void Erase_Display(HWND hWnd, int n, const std::int16_t* p) {
    Resolve_Wrap();
    if (n != 1) return;
    if (p[0] == 0 || p[0] == 1) {
        // Modes 0 and 1 work on whole rows, the cursor's row included, whatever its column. These
        // rows get colour 0 and status 0, not the current ones.
        int from = p[0] == 0 ? Current_Pos_Y : 0;
        int to = p[0] == 0 ? Size_Y - 1 : Current_Pos_Y;
        for (int row = from; row <= to && row < SCREEN_ROWS; ++row) blank_cells(row, 0, 79, 0, 0);
        Repaint_Screen(hWnd);
    } else if (p[0] == 2) {
        reset_scroll_region();
        clear_current_screen();
        Repaint_Screen(hWnd);
    }
}

void Erase_Line(HWND hWnd, int n, const std::int16_t* p) {
    if (n != 1) return;
    int from, to;
    if (p[0] == 0) {
        // Only mode 0 resolves a pending wrap, and so it erases the row the cursor wraps to. Modes
        // 1 and 2 erase the row just written and leave the wrap pending.
        Resolve_Wrap();
        from = Current_Pos_X;
        to = 79;
    } else if (p[0] == 1) {
        from = 0;
        to = Current_Pos_X;
    } else if (p[0] == 2) {
        from = 0;
        to = 79;
    } else {
        return;
    }
    int y = Current_Pos_Y;
    auto color = static_cast<std::uint8_t>(Current_Pos_Color);
    auto status = static_cast<std::uint8_t>(Current_Pos_Status);
    for (int x = from; x <= to; ++x) {
        // Cells that already look right are skipped, so they cause no repainting.
        if (current_char[y][x] == 32 && current_color[y][x] == color && current_status[y][x] == status) continue;
        current_char[y][x] = 32;
        current_color[y][x] = color;
        current_status[y][x] = status;
        Invalidate_Screen(hWnd, x, y, x, y);
    }
}

// Opens blank rows at the cursor by pushing the rest of the region down; rows pushed past its
// bottom are lost. A cursor outside the region changes nothing but a pending wrap.
void Insert_Lines(HWND hWnd, int n, const std::int16_t* p) {
    Resolve_Wrap();
    if (n != 1 || p[0] < 1) return;
    int row = Current_Pos_Y, top = Scroll_Top - 1, bottom = Scroll_Bottom - 1;
    if (row < top || row > bottom || bottom >= SCREEN_ROWS) return;
    // Limited to the rows from the cursor to the region's bottom, so r - count below never reaches
    // above the cursor's row.
    int count = p[0] < bottom - row + 1 ? p[0] : bottom - row + 1;
    std::uint8_t colors[SCREEN_COLUMNS], statuses[SCREEN_COLUMNS];
    std::memcpy(colors, current_color[row], SCREEN_COLUMNS);
    std::memcpy(statuses, current_status[row], SCREEN_COLUMNS);
    // Runs from the bottom up so that each row is read before it is overwritten. Inserting 2 at
    // row 5 with bottom 23 moves 21 to 23 and finally 5 to 7, then blanks 5 and 6.
    for (int r = bottom; r >= row + count; --r) {
        std::memcpy(current_char[r], current_char[r - count], SCREEN_COLUMNS);
        std::memcpy(current_color[r], current_color[r - count], SCREEN_COLUMNS);
        std::memcpy(current_status[r], current_status[r - count], SCREEN_COLUMNS);
    }
    for (int r = row; r < row + count; ++r) {
        std::memset(current_char[r], 32, SCREEN_COLUMNS);
        std::memcpy(current_color[r], colors, SCREEN_COLUMNS);
        std::memcpy(current_status[r], statuses, SCREEN_COLUMNS);
    }
    Repaint_Screen(hWnd);
}

// The counterpart of Insert_Lines: rows below move up and blank rows enter at the region's bottom,
// taking the colours and statuses its last row had.
void Delete_Lines(HWND hWnd, int n, const std::int16_t* p) {
    Resolve_Wrap();
    if (n != 1 || p[0] < 1) return;
    int row = Current_Pos_Y, top = Scroll_Top - 1, bottom = Scroll_Bottom - 1;
    if (row < top || row > bottom || bottom >= SCREEN_ROWS) return;
    int count = p[0] < bottom - row + 1 ? p[0] : bottom - row + 1;
    std::uint8_t colors[SCREEN_COLUMNS], statuses[SCREEN_COLUMNS];
    std::memcpy(colors, current_color[bottom], SCREEN_COLUMNS);
    std::memcpy(statuses, current_status[bottom], SCREEN_COLUMNS);
    // Runs from the top down, again reading before overwriting. Deleting 2 at row 5 with bottom 23
    // moves 7 to 5 and finally 23 to 21, then blanks 22 and 23.
    for (int r = row; r + count <= bottom; ++r) {
        std::memcpy(current_char[r], current_char[r + count], SCREEN_COLUMNS);
        std::memcpy(current_color[r], current_color[r + count], SCREEN_COLUMNS);
        std::memcpy(current_status[r], current_status[r + count], SCREEN_COLUMNS);
    }
    for (int r = bottom - count + 1; r <= bottom; ++r) {
        std::memset(current_char[r], 32, SCREEN_COLUMNS);
        std::memcpy(current_color[r], colors, SCREEN_COLUMNS);
        std::memcpy(current_status[r], statuses, SCREEN_COLUMNS);
    }
    Repaint_Screen(hWnd);
}

// Redraws the rest of the row through Paint_Stream, which takes its position, colour and status
// from the Current_Pos variables. These are borrowed for each cell and must be put back at the
// end.
void Delete_Chars(HWND hWnd, int n, const std::int16_t* p) {
    Resolve_Wrap();
    if (n != 1 || p[0] < 1) return;
    int by = p[0], y = Current_Pos_Y;
    std::int16_t color = Current_Pos_Color, status = Current_Pos_Status, column = Current_Pos_X;
    // Read before the loop, which overwrites column 79; the blanks entering on the right use them.
    // Deleting 3 at column 10 moves 13 to 10 and 79 to 76, then blanks 77 to 79.
    std::uint8_t last_color = current_color[y][79], last_status = current_status[y][79];
    for (int x = column; x <= 79; ++x) {
        unsigned char ch = 32;
        Current_Pos_Color = last_color;
        Current_Pos_Status = last_status;
        if (x + by < 80) {
            ch = current_char[y][x + by];
            Current_Pos_Color = current_color[y][x + by];
            Current_Pos_Status = current_status[y][x + by];
        }
        Current_Pos_X = static_cast<std::int16_t>(x);
        Paint_Stream(hWnd, ch);
    }
    Current_Pos_Color = color;
    Current_Pos_Status = status;
    Current_Pos_X = column;
}

void Reset_Terminal(HWND hWnd) {
    AutoWrap = 1;
    AutoCR = 0;
    ANSICursorKeys = 1;
    AutoInsert = 0;
    Current_Pos_X = Current_Pos_Y = 0;
    Current_At_80 = 0;
    // Foreground 7 on background 0.
    Current_Pos_Color = 7;
    Current_Pos_Status = 0;
    reset_scroll_region();
    cursor_bold = cursor_reverse = 0;
    clear_current_screen();
    Repaint_Screen(hWnd);
}

void Set_Modes(int n, const std::int16_t* p, bool set) {
    // The sign selects the set of modes and the size is the number of parameters: -2 means two
    // private ones. Unknown numbers are passed over.
    bool is_private = n < 0;
    int count = is_private ? -n : n;
    for (int i = 0; i < count; ++i) {
        if (!is_private) {
            if (p[i] == 4) AutoInsert = set ? 1 : 0;
            else if (p[i] == 20) AutoCR = set ? 1 : 0;
        } else {
            // This flag is inverted: setting the mode clears it.
            if (p[i] == 1) ANSICursorKeys = set ? 0 : 1;
            else if (p[i] == 7) AutoWrap = set ? 1 : 0;
        }
    }
}

// Applies the parameters from left to right. Bold and reverse are only noted in the loop and
// worked into the colour after it, so their place among the parameters doesn't matter.
void Select_Rendition(int n, const std::int16_t* p) {
    for (int i = 0; i < n; ++i) {
        int v = p[i];
        if (v == 0) {
            Current_Pos_Color = 7;
            Current_Pos_Status = 0;
            cursor_reverse = 0;
            cursor_bold = 0;
        } else if (v == 1) {
            cursor_bold = 1;
        } else if (v == 4) {
            Current_Pos_Status = static_cast<std::int16_t>(Current_Pos_Status | 1);
        } else if (v == 5) {
            Current_Pos_Status = static_cast<std::int16_t>(Current_Pos_Status | 2);
        } else if (v == 7) {
            cursor_reverse = 1;
        } else if (v >= 30 && v <= 37) {
            // The foreground is in the low five bits and the background starts at 32. The mask
            // keeps the background and drops the old foreground with its bold bit, which is added
            // again below. From 7, parameters 31 and 44 give 1 and then 4 * 32 + 1 = 129.
            Current_Pos_Color = static_cast<std::int16_t>((v - 30) + (Current_Pos_Color & 3296));
        } else if (v >= 40 && v <= 47) {
            Current_Pos_Color = static_cast<std::int16_t>(((v - 40) * 32) | (Current_Pos_Color & 31));
        }
    }
    if (cursor_bold == 1) Current_Pos_Color = static_cast<std::int16_t>(Current_Pos_Color | 8);
    // The foreground becomes the background and the new foreground is 0, so 7 turns into 224.
    if (cursor_reverse == 1) Current_Pos_Color = static_cast<std::int16_t>((Current_Pos_Color % 32) * 32);
}

void Status_Report(int n, const std::int16_t* p) {
    char answer[32];
    answer[0] = 0;
    if (n > 0) {
        // Reading p[0] needs no count check, because strParam stores at least one value. Row and
        // column are reported from 1, so the top left corner answers 1;1.
        if (p[0] == 5) std::strcpy(answer, "\033[0n");
        else if (p[0] == 6) std::snprintf(answer, sizeof answer, "\033[%d;%dR", Current_Pos_Y + 1, Current_Pos_X + 1);
    } else if (p[0] == 15) {
        std::strcpy(answer, "\033[?13n");
    }
    if (answer[0]) Output_String(answer, static_cast<int>(std::strlen(answer)));
}

void Set_Scroll_Region(HWND hWnd, int n, const std::int16_t* p) {
    // Both limits must be given; a sequence with one parameter or none leaves the region alone.
    if (n != 2) return;
    int top = p[0], bottom = p[1];
    if (top < 1) top = 1;
    if (top >= Size_Y) top = Size_Y;
    // Keeps at least one row: 0 and 0 become 1 and 1. On a screen of 25 rows, 5 and 99 become 5
    // and 25, or 5 and 24 in line mode.
    if (bottom < top) bottom = top;
    if (bottom >= Size_Y) bottom = Size_Y;
    if (Line_Mode) {
        // The bottom row belongs to the line editor: the region ends above it.
        if (bottom > Size_Y - 1) bottom = Size_Y - 1;
        if (top > bottom) top = bottom;
    }
    Scroll_Top = static_cast<std::int16_t>(top);
    Scroll_Bottom = static_cast<std::int16_t>(bottom);
    Current_Pos_X = 0;
    // The cursor goes to the region's first row, not to the top of the screen.
    Current_Pos_Y = static_cast<std::int16_t>(Scroll_Top - 1);
    Current_At_80 = 0;
    Repaint_Screen(hWnd);
}
