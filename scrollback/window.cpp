// The scroll-back window: shows the snapshot of the stored lines taken when
// it was created, each with its line number, scrolls through it, marks rows
// with the mouse and copies the marked rows to the clipboard.
#include "scrollback/window.h"
#include <cstdio>
#include <cstring>
#include "app/startup.h"
#include "config/settings.h"
#include "input/keyboard.h"
#include "platform/clipboard.h"
#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "scrollback/store.h"
#include "terminal/screen_model.h"

namespace {

constexpr int COLOR_BLACK = 0, COLOR_YELLOW = 3, COLOR_BLUE = 4, COLOR_MAGENTA = 5, COLOR_CYAN = 6,
              COLOR_GREY = 7, COLOR_WHITE = 15;

int rows() { return scroll_output_rows; }

// Remembers the window's rectangle so that the next WM_CREATE can put it back. A minimized window
// is skipped, because its rectangle is not the one to restore.
void store_rect(HWND hWnd) {
    if (IsIconic(hWnd)) return;
    RECT r;
    if (!GetWindowRect(hWnd, &r)) return;
    Buffer_Origin.x = r.left;
    Buffer_Origin.y = r.top;
    Buffer_Size.x = r.right - r.left;
    Buffer_Size.y = r.bottom - r.top;
}

// Counts whole rows only: a client height of 300 with rows of 12 gives 25, and 310 still gives 25.
int lines_displayed(HWND hWnd) {
    RECT c;
    GetClientRect(hWnd, &c);
    int h = Scroll_Size_Font_Y > 0 ? Scroll_Size_Font_Y : 1;
    return (c.bottom - c.top) / h;
}

// Copies the finished lines, oldest first, so that painting and copying can index scroll_output
// from 0 while the ring goes on changing. The line still being received is left out.
void take_snapshot() {
    // A full ring has 799 finished lines, the remaining row being the one under way. With buffer_y
    // 5 the start is 6, so r = 0 reads row 6 and r = 798 reads row (6 + 798) % 800 = 4.
    int count = buffer_full ? SCROLL_LINES - 1 : buffer_y;
    if (!buffer_full) buffer_start_y = 0;
    if (!scroll_output || !scroll_buffer) count = 0;
    if (count < 0) count = 0;
    for (int r = 0; r < count; ++r) {
        const char* src = scroll_buffer + ((buffer_start_y + r) % SCROLL_LINES) * SCROLL_LINE_WIDTH;
        char* dst = scroll_output + r * SCROLL_LINE_WIDTH;
        for (int c = 0; c < SCROLL_LINE_WIDTH; ++c) {
            unsigned char b = static_cast<unsigned char>(src[c]);
            dst[c] = b < 32 ? ' ' : static_cast<char>(b);
        }
    }
    scroll_output_rows = static_cast<std::int16_t>(count);
}

// Sets the cell size that all row and column arithmetic here uses, so it has to run before
// lines_displayed gives a useful count. If the metrics can't be read, the previous sizes stay.
void measure_font(HWND hWnd) {
    HDC dc = GetDC(hWnd);
    if (!dc) return;
    HGDIOBJ old = hFont_Scroll ? SelectObject(dc, hFont_Scroll) : nullptr;
    TEXTMETRIC tm;
    if (GetTextMetrics(dc, &tm)) {
        // The width is 95 percent of the mean of average and maximum width: 8 and 16 give 24 * 19
        // / 40 = 11. The height is cut to nine tenths, so 16 gives 14.
        Scroll_Size_Font_X = static_cast<std::int16_t>((tm.tmAveCharWidth + tm.tmMaxCharWidth) * 19 / 40);
        Scroll_Size_Font_Y = static_cast<std::int16_t>(tm.tmHeight * 9 / 10);
    }
    if (Scroll_Size_Font_X < 1) Scroll_Size_Font_X = 1;
    if (Scroll_Size_Font_Y < 1) Scroll_Size_Font_Y = 1;
    if (old) SelectObject(dc, old);
    ReleaseDC(hWnd, dc);
}

// Length of a row without its trailing blanks.
int trimmed_length(const char* row, int from) {
    // Stops at from, so a row that is blank from there on gives 0 and never a negative length.
    int end = SCROLL_LINE_WIDTH;
    while (end > from && row[end - 1] == ' ') --end;
    return end - from;
}

// The two marks may be set in either order; the range includes both ends and is empty while either
// mark is -1.
bool in_marked_range(int r) {
    if (Scroll_Mark_Top < 0 || Scroll_Mark_Bottom < 0) return false;
    int lo = Scroll_Mark_Top < Scroll_Mark_Bottom ? Scroll_Mark_Top : Scroll_Mark_Bottom;
    int hi = Scroll_Mark_Top < Scroll_Mark_Bottom ? Scroll_Mark_Bottom : Scroll_Mark_Top;
    return r >= lo && r <= hi;
}

// Background of a line number: yellow inside the marked range (or on both
// marks), magenta on the top mark alone, cyan on the bottom mark alone.
int number_background(int r) {
    bool top = r == Scroll_Mark_Top, bottom = r == Scroll_Mark_Bottom;
    if (top && bottom) return COLOR_YELLOW;
    if (Scroll_Mark_Top >= 0 && Scroll_Mark_Bottom >= 0) {
        int lo = Scroll_Mark_Top < Scroll_Mark_Bottom ? Scroll_Mark_Top : Scroll_Mark_Bottom;
        int hi = Scroll_Mark_Top < Scroll_Mark_Bottom ? Scroll_Mark_Bottom : Scroll_Mark_Top;
        // Strictly between the marks, so the ends keep their own colours: with marks 5 and 9, row
        // 5 is magenta, 6 to 8 are yellow and 9 is cyan.
        if (r > lo && r < hi) return COLOR_YELLOW;
    }
    if (top) return COLOR_MAGENTA;
    if (bottom) return COLOR_CYAN;
    return COLOR_BLUE;
}

// Skips the GDI calls when the pair is already selected. Colour numbers stay below 32, so each
// pair has its own key: white on black is 15 * 32 + 0 = 480.
void set_colors(HDC dc, int fore, int back) {
    int key = fore * 32 + back;
    if (Scroll_Current_Color == key) return;
    Scroll_Current_Color = static_cast<std::int16_t>(key);
    SetTextColor(dc, Color_Ref[fore]);
    SetBkColor(dc, Color_Ref[back]);
}

// Redraws from the snapshot in two passes, line numbers first and then text. The scroll bars are
// the source of the position, so callers must set them before a repaint.
void paint(HWND hWnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    if (!dc) return;
    if (Minimized_Buffer) {
        // BeginPaint and EndPaint run even when nothing is drawn, since they validate the update
        // region; without that WM_PAINT would keep coming.
        EndPaint(hWnd, &ps);
        return;
    }
    HGDIOBJ old_font = hFont_Scroll ? SelectObject(dc, hFont_Scroll) : nullptr;
    Scroll_Pos_Y = static_cast<std::int16_t>(GetScrollPos(hWnd, SB_VERT));
    Scroll_Pos_X = static_cast<std::int16_t>(GetScrollPos(hWnd, SB_HORZ));
    if (Scroll_Pos_X < 0) Scroll_Pos_X = 0;
    // At 80 the row pointer is just past the row's last byte and trimmed_length returns 0, so
    // nothing beyond the row is read.
    if (Scroll_Pos_X > SCROLL_LINE_WIDTH) Scroll_Pos_X = SCROLL_LINE_WIDTH;
    scroll_lines_displayed = static_cast<std::int16_t>(lines_displayed(hWnd));
    RECT client;
    GetClientRect(hWnd, &client);
    HBRUSH black = CreateSolidBrush(Color_Ref[COLOR_BLACK]);
    FillRect(dc, &client, black);
    DeleteObject(black);
    // BeginPaint hands out a context with its own colours, so the remembered pair must be
    // forgotten or the first set_colors could be skipped.
    Scroll_Current_Color = -1;
    const int h = Scroll_Size_Font_Y;
    const int text_x = 4 * Scroll_Size_Font_X + Scroll_Size_Font_X / 2;
    for (int pass = 0; pass < 2; ++pass) {
        // The bound is inclusive so that a partly visible row at the bottom edge is drawn too.
        for (int k = 0; k <= scroll_lines_displayed; ++k) {
            int r = k + Scroll_Pos_Y;
            if (r < 0) continue;
            if (r >= rows()) break;
            int y = k * h;
            if (y + h <= ps.rcPaint.top || y - h >= ps.rcPaint.bottom) continue;
            if (pass == 0) {
                char number[16];
                // Numbers count back towards the newest line: in a full ring row 0 shows 799 and
                // row 798 shows 1.
                int n = buffer_full ? (SCROLL_LINES - 1) - r : buffer_y - r;
                std::snprintf(number, sizeof number, "%4d", n);
                set_colors(dc, COLOR_WHITE, number_background(r));
                TextOut(dc, 0, y, number, static_cast<int>(std::strlen(number)));
            } else {
                const char* row = scroll_output + r * SCROLL_LINE_WIDTH;
                int len = trimmed_length(row, Scroll_Pos_X);
                if (in_marked_range(r))
                    set_colors(dc, COLOR_BLACK, COLOR_GREY);
                else
                    set_colors(dc, COLOR_WHITE, COLOR_BLACK);
                if (len > 0)
                    TextOut(dc, text_x, y, row + Scroll_Pos_X, len);
                else
                    TextOut(dc, text_x, y, " ", 1);
            }
        }
    }
    // The x of a vertical line to the right of column 80, moving left as the view scrolls right.
    // With cells 8 wide and position 0 it is 672 + 4 + 56 + 3 = 735; at position 10 it is 592 + 4
    // + 49 + 3 = 648.
    int sx = (84 - Scroll_Pos_X) * Scroll_Size_Font_X + Scroll_Size_Font_X / 2 +
             ((80 - Scroll_Pos_X) * Scroll_Size_Font_X * 7) / 80 + 3;
    if (sx >= client.left && sx < client.right) {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x50, 0x50, 0x50));
        HGDIOBJ old_pen = SelectObject(dc, pen);
        MoveToEx(dc, sx, 0, nullptr);
        LineTo(dc, sx, client.bottom);
        // The old pen goes back first, because a pen still selected into a context must not be
        // deleted.
        SelectObject(dc, old_pen);
        DeleteObject(pen);
    }
    if (old_font) SelectObject(dc, old_font);
    EndPaint(hWnd, &ps);
}

// Asks for no background erase, as paint fills the client area itself, and UpdateWindow paints at
// once instead of waiting for the queue.
void repaint_now(HWND hWnd) {
    InvalidateRect(hWnd, nullptr, FALSE);
    UpdateWindow(hWnd);
}

// The upper limit of a bar: its maximum less the lines shown, at least minimum + 1.
int upper_limit(HWND hWnd, int bar, int* minimum) {
    int lo = 0, hi = 0;
    GetScrollRange(hWnd, bar, &lo, &hi);
    *minimum = lo;
    // With a maximum of 100 and 25 lines shown the limit is 75; with a maximum of 10 it would be
    // -15 and is raised to 1.
    int up = hi - scroll_lines_displayed;
    if (up <= lo) up = lo + 1;
    return up;
}

// Moves the view to a row, clamped to the bar's limits. The bar is set before UpdateWindow because
// paint reads the position back from it.
void set_vertical(HWND hWnd, int pos) {
    int lo = 0;
    int up = upper_limit(hWnd, SB_VERT, &lo);
    if (pos > up) pos = up;
    if (pos < lo) pos = lo;
    int old = GetScrollPos(hWnd, SB_VERT);
    SetScrollPos(hWnd, SB_VERT, pos, TRUE);
    Scroll_Pos_Y = static_cast<std::int16_t>(pos);
    // Shifts the existing pixels and leaves only the uncovered strip to be painted. From 10 to 12
    // with rows of 12 the content moves by -24, which is upwards.
    if (old != pos) ScrollWindow(hWnd, 0, (old - pos) * Scroll_Size_Font_Y, nullptr, nullptr);
    UpdateWindow(hWnd);
}

// Puts the marked rows on the clipboard as text, trailing blanks removed and each row ended by CR
// LF. Nothing happens unless both marks are set.
void copy_marked_rows() {
    if (Scroll_Mark_Top < 0 || Scroll_Mark_Bottom < 0 || !scroll_output) return;
    int lo = Scroll_Mark_Top < Scroll_Mark_Bottom ? Scroll_Mark_Top : Scroll_Mark_Bottom;
    int hi = Scroll_Mark_Top < Scroll_Mark_Bottom ? Scroll_Mark_Bottom : Scroll_Mark_Top;
    // With an empty snapshot hi becomes -1, so the next test returns before a row is read.
    if (hi >= rows()) hi = rows() - 1;
    if (lo > hi) return;
    // Each row needs at most 80 characters plus CR LF, which leaves room for the closing zero.
    // Being static, the 65604 bytes stay off the stack.
    static char text[SCROLL_LINES * 82 + 4];
    int length = 0;
    for (int r = lo; r <= hi; ++r) {
        const char* row = scroll_output + r * SCROLL_LINE_WIDTH;
        int len = trimmed_length(row, 0);
        std::memcpy(text + length, row, static_cast<std::size_t>(len));
        length += len;
        text[length++] = 13;
        text[length++] = 10;
    }
    text[length] = 0;
    // The clipboard requires movable memory, and CF_TEXT ends at a zero byte, hence the extra one.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(length + 1));
    if (!mem) return;
    char* p = static_cast<char*>(GlobalLock(mem));
    if (!p) {
        GlobalFree(mem);
        return;
    }
    std::memcpy(p, text, static_cast<std::size_t>(length + 1));
    GlobalUnlock(mem);
    if (!OpenClipboard(Main_hWnd)) {
        GlobalFree(mem);
        return;
    }
    // Emptying also makes Main_hWnd the clipboard's owner, so it has to come between opening and
    // setting the data.
    EmptyClipboard();
    // On success the system owns the block and it must not be freed here; only a refused block is
    // still ours.
    if (!SetClipboardData(CF_TEXT, mem)) GlobalFree(mem);
    CloseClipboard();
}

// Sets one mark to the row under the mouse and repaints. With y 30, rows of 12 and position 100
// the row is 30 / 12 + 100 = 102; clicks below the last row mark the last one.
void mark(HWND hWnd, bool bottom, LPARAM lParam) {
    // Read as a signed 16-bit value, so a position above the client area stays negative.
    int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
    int r = y / (Scroll_Size_Font_Y > 0 ? Scroll_Size_Font_Y : 1) + Scroll_Pos_Y;
    if (r > rows() - 1) r = rows() - 1;
    if (r < 0) r = 0;
    // An empty snapshot has no row to mark, so the mark goes back to unset after the clamps.
    if (rows() == 0) r = -1;
    (bottom ? Scroll_Mark_Bottom : Scroll_Mark_Top) = static_cast<std::int16_t>(r);
    repaint_now(hWnd);
}

void key_down(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    int k = Interp_Scan(wParam, lParam);
    if (k <= 0) return;
    int pos = GetScrollPos(hWnd, SB_VERT);
    int lo = 0;
    switch (k) {
        case KEY_INSERT: copy_marked_rows(); break;
        case KEY_LEFT:
        case KEY_RIGHT: {
            // Left and right move ten columns at a time, clamped to the bar's full range.
            int x = GetScrollPos(hWnd, SB_HORZ) + (k == KEY_LEFT ? -10 : 10);
            int hlo = 0, hhi = 0;
            GetScrollRange(hWnd, SB_HORZ, &hlo, &hhi);
            if (x < hlo) x = hlo;
            if (x > hhi) x = hhi;
            SetScrollPos(hWnd, SB_HORZ, x, TRUE);
            repaint_now(hWnd);
            break;
        }
        case KEY_UP: set_vertical(hWnd, pos - 1); break;
        case KEY_DOWN: set_vertical(hWnd, pos + 1); break;
        case 2: set_vertical(hWnd, pos - scroll_lines_displayed); break;
        case 6: set_vertical(hWnd, pos + scroll_lines_displayed); break;
        case KEY_HOME:
            upper_limit(hWnd, SB_VERT, &lo);
            set_vertical(hWnd, lo);
            break;
        case KEY_END: set_vertical(hWnd, upper_limit(hWnd, SB_VERT, &lo)); break;
        case 27: DestroyWindow(hWnd); break;
        default: break;
    }
}

}  // namespace

// Works out the new position for a scroll message without applying it; the caller sets the bar.
// Unlisted codes leave the position as it is, apart from the clamping.
int DoScrollMsg(HWND hWnd, int nBar, WPARAM wParam, LPARAM lParam) {
    int pos = GetScrollPos(hWnd, nBar);
    int lo = 0;
    int up = upper_limit(hWnd, nBar, &lo);
    switch (static_cast<int>(LOWORD(static_cast<DWORD>(wParam)))) {
        case SB_LINEUP: pos -= 1; break;
        case SB_LINEDOWN: pos += 1; break;
        case SB_PAGEUP: pos -= scroll_lines_displayed; break;
        case SB_PAGEDOWN: pos += scroll_lines_displayed; break;
        case SB_THUMBPOSITION:
        // The thumb position is taken from the low word of lParam and the scroll code from the low
        // word of wParam, so messages must be packed that way.
        case SB_THUMBTRACK: pos = LOWORD(static_cast<DWORD>(lParam)); break;
        case SB_TOP: pos = lo; break;
        case SB_BOTTOM: pos = up; break;
        default: break;
    }
    if (pos > up) pos = up;
    if (pos < lo) pos = lo;
    return pos;
}

LRESULT BUFFERPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: {
            Buffer_hWnd = hWnd;
            Minimized_Buffer = 0;
            // Moving can send WM_SIZE at once, with the row height not yet measured; the line
            // count is therefore worked out again below, after measure_font.
            MoveWindow(hWnd, Buffer_Origin.x, Buffer_Origin.y, Buffer_Size.x, Buffer_Size.y, TRUE);
            take_snapshot();
            Scroll_Pos_X = Scroll_Pos_Y = 0;
            Scroll_Mark_Top = Scroll_Mark_Bottom = -1;
            measure_font(hWnd);
            scroll_lines_displayed = static_cast<std::int16_t>(lines_displayed(hWnd));
            SetScrollRange(hWnd, SB_VERT, 0, rows(), FALSE);
            SetScrollRange(hWnd, SB_HORZ, 0, SCROLL_LINE_WIDTH, FALSE);
            // Opens on the newest lines: 100 rows with 25 shown start at 75, while a snapshot
            // shorter than the window starts at 0.
            int start = rows() - scroll_lines_displayed;
            SetScrollPos(hWnd, SB_VERT, start > 0 ? start : 0, TRUE);
            SetScrollPos(hWnd, SB_HORZ, 0, TRUE);
            break;
        }
        // Returns without DefWindowProc, as paint has already validated the window.
        case WM_PAINT: paint(hWnd); return 0;
        case WM_SIZE:
            if (wParam == SIZE_MINIMIZED) {
                Minimized_Buffer = 1;
            } else {
                Minimized_Buffer = 0;
                store_rect(hWnd);
                scroll_lines_displayed = static_cast<std::int16_t>(lines_displayed(hWnd));
            }
            break;
        case WM_MOVE:
            if (!IsIconic(hWnd)) {
                Minimized_Buffer = 0;
                store_rect(hWnd);
            }
            break;
        case WM_LBUTTONDOWN: mark(hWnd, false, lParam); break;
        case WM_RBUTTONDOWN: mark(hWnd, true, lParam); break;
        case WM_KEYDOWN: key_down(hWnd, wParam, lParam); break;
        case WM_VSCROLL: set_vertical(hWnd, DoScrollMsg(hWnd, SB_VERT, wParam, lParam)); break;
        case WM_HSCROLL:
            SetScrollPos(hWnd, SB_HORZ, DoScrollMsg(hWnd, SB_HORZ, wParam, lParam), TRUE);
            repaint_now(hWnd);
            break;
        case WM_DESTROY:
            // The rectangle must be read while the handle is still valid, before the window is
            // forgotten.
            store_rect(hWnd);
            Buffer_Open = 0;
            Buffer_hWnd = nullptr;
            break;
        default: break;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}
