/*
 * Turns the character, colour and status arrays of the screen model into pixels. Paint_Screen
 * first carries out a pending scroll, then opens the paint, fits the window, and draws the rows
 * that meet the update rectangle, followed by the cursor and the border lines. In line mode the
 * bottom row is composed from the edit buffer just for the paint and blanked afterwards.
 * Invalidate_Screen feeds this by marking cells, and shares WM_PAINTED with Paint_Screen to decide
 * whether a mark paints at once or waits.
 */
#include "render/paint.h"
#include "app/startup.h"
#include "input/line_editor.h"
#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "render/cursor.h"
#include "render/glyph_cache.h"
#include "terminal/screen_model.h"

std::int16_t Size_Font_X = 10;
std::int16_t Size_Font_Y = 18;
// 1 once Invalidate_Screen has sent its WM_PAINT; Paint_Screen sets it back to 0.
std::int16_t WM_PAINTED = 0;
// 1 when fit_window found the window already at its right size, 0 when it had to resize it.
std::int16_t Process_Size = 0;
std::int16_t Minimized_Main = 0;
std::int16_t Fast_Text_Mode = 0;
std::int16_t Boarder_On = 0;
HFONT hFont = nullptr;
HFONT uFont = nullptr;

namespace {

constexpr COLORREF BORDER_GREY = RGB(160, 160, 160);
constexpr COLORREF CURSOR_WHITE = RGB(255, 255, 255);

// Drawing coordinates have their origin one pixel right of the client's:
// cell k spans x from k * W to (k + 1) * W there, the border lines lie at -1 and 80 * W.

// Top pixel row of a screen row: the line-mode row sits one pixel lower.
int row_top(int r) {
    // With 24 rows of 18 pixels the last row starts at 414, or at 415 in line mode, which leaves
    // pixel row 414 to the separator line.
    int y = r * Size_Font_Y;
    return Line_Mode && r == Size_Y - 1 ? y + 1 : y;
}

// Whether cells meet the update rectangle (client coordinates). Only what
// overlaps it is drawn; a cell that merely touches its edge would be clipped
// away entirely.
bool columns_meet(int from, int to, const RECT& U) {
    // The added 1 turns drawing coordinates into client ones: with a width of 10, cell 0 covers
    // client x 1 to 11. Rows need no such shift.
    return from * Size_Font_X + 1 < U.right && (to + 1) * Size_Font_X + 1 > U.left;
}
bool row_meets(int r, const RECT& U) { return row_top(r) < U.bottom && row_top(r) + Size_Font_Y > U.top; }

bool is_default_colors(int k, int r) { return current_color[r][k] == 7 && current_status[r][k] == 0; }

// The top three bits of a colour are the background and the low five the foreground. Colour 7 with
// status 0 means the default colours, entries 16 and 17, instead of 7 on 0.
int background_entry(int k, int r) { return is_default_colors(k, r) ? 17 : current_color[r][k] / 32; }

int foreground_entry(int color) {
    int f = color & 31;
    return f < COLOR_ENTRIES ? f : (f & 15);
}

// Composes the bottom row from the line editor's active buffer.
void compose_line_mode_row() {
    // Without an active buffer the row is painted as the model has it.
    const LINE_MODE_BUFFER* b = active_line_buffer;
    if (!b) return;
    const int row = Size_Y - 1;
    int sel_from = -1, sel_to = -1;
    if (b->start_highlight >= 0) {
        sel_from = b->start_highlight < b->end_highlight ? b->start_highlight : b->end_highlight;
        // Inclusive end, whichever way the selection was made: 5 and 2 highlight positions 2 to 4.
        // Equal ends give an empty range.
        sel_to = (b->start_highlight > b->end_highlight ? b->start_highlight : b->end_highlight) - 1;
    }
    const int offset = b->offset < 0 ? 0 : b->offset;
    const int text_size = static_cast<int>(sizeof b->text);
    bool ended = false;
    for (int k = 0; k < 80; ++k) {
        current_status[row][k] = 0;
        current_color[row][k] = 15;
        if (offset > 0 && k == 0) {
            current_char[row][k] = '<';
            continue;
        }
        // Column 0 is taken by '<' once the line is scrolled: with offset 10, column 1 shows
        // position 10 and column 79 position 88. Cursor_Cell uses the same mapping.
        int pos = offset > 0 ? offset + k - 1 : k;
        char ch = pos < text_size ? b->text[pos] : 0;
        // Stays set for the rest of the row, so bytes left behind the terminator are not shown.
        if (ch == 0) ended = true;
        current_char[row][k] = ended ? 32 : static_cast<std::uint8_t>(ch);
        if (!ended && pos >= sel_from && pos <= sel_to) current_color[row][k] = 224;
    }
    // First position past the right edge, 89 for offset 10 and 80 for offset 0. If text goes on
    // there, '>' replaces the character in column 79.
    int more = offset > 0 ? offset + 79 : 80;
    if (more < text_size && b->text[more] != 0 && !ended) {
        current_char[row][79] = '>';
        current_color[row][79] = 15;
    }
}

void fill_cells(HDC hDC, int from, int to, int r, int entry) {
    RECT rect{from * Size_Font_X, row_top(r), (to + 1) * Size_Font_X, row_top(r) + Size_Font_Y};
    if (hBrush[entry]) FillRect(hDC, &rect, hBrush[entry]);
}

void draw_row(HDC hDC, int r, const RECT& U) {
    const int W = Size_Font_X;
    const std::uint8_t* chars = current_char[r];
    const std::uint8_t* colors = current_color[r];
    // Spaces show no foreground, so only the background bits are compared when cells are joined
    // into one fill.
    const int first_bg = colors[0] & 0xE0;
    bool blank = true;
    for (int k = 0; k < 80 && blank; ++k) blank = chars[k] == 32 && (colors[k] & 0xE0) == first_bg;
    if (blank) {
        fill_cells(hDC, 0, 79, r, background_entry(0, r));
        return;
    }
    for (int k = 0; k < 80;) {
        if (!columns_meet(k, k, U)) {
            ++k;
            continue;
        }
        if (chars[k] == 32) {
            int end = k;
            while (end + 1 < 80 && chars[end + 1] == 32 && (colors[end + 1] & 0xE0) == (colors[k] & 0xE0)) ++end;
            fill_cells(hDC, k, end, r, background_entry(k, r));
            k = end + 1;
            continue;
        }
        const int x = k * W, y = row_top(r);
        if (Fast_Text_Mode) {
            const std::uint8_t* status = current_status[r];
            // Cells alike in colour and status go out in one TextOut, so within a run the font's
            // own advance places the characters.
            int end = k;
            while (end + 1 < 80 && colors[end + 1] == colors[k] && status[end + 1] == status[k]) ++end;
            const bool plain = is_default_colors(k, r);
            SetTextColor(hDC, Color_Ref[plain ? 16 : foreground_entry(colors[k])]);
            SetBkColor(hDC, Color_Ref[plain ? 17 : colors[k] / 32]);
            // Bit 0 of the status selects uFont; without that font the text falls back to hFont.
            SelectObject(hDC, (status[k] & 1) && uFont ? uFont : hFont);
            TextOut(hDC, x, y, reinterpret_cast<const char*>(chars + k), end - k + 1);
            k = end + 1;
        } else {
            const bool plain = is_default_colors(k, r);
            fast_text_out(hDC, x, y, chars[k], plain ? 16 : foreground_entry(colors[k]), plain ? 17 : colors[k] / 32);
            ++k;
        }
    }
}

void draw_cursor(HDC hDC, const RECT& U) {
    if (Cursor_State != 1) return;
    const int W = Size_Font_X, H = Size_Font_Y;
    int k, r;
    Cursor_Cell(&k, &r);
    const bool line_mode_cursor = Line_Mode && active_line_buffer;
    const int top = line_mode_cursor ? row_top(Size_Y - 1) : r * H;
    if (!columns_meet(k, k, U) || top >= U.bottom || top + H <= U.top) return;
    // With cells 10 by 18 the bar in row 0 lies at y 18 - 2 = 16, runs from x 3 to 7 and is 2
    // pixels thick. The line-mode row adds the pixel that row_top adds.
    const int y = line_mode_cursor ? Size_Y * H + 1 - H / 7 : (r + 1) * H - H / 7;
    HPEN pen = CreatePen(PS_SOLID, H / 16 + 1, CURSOR_WHITE);
    HGDIOBJ old = SelectObject(hDC, pen);
    MoveToEx(hDC, k * W + W / 3, y, nullptr);
    LineTo(hDC, (k + 1) * W - W / 3, y);
    SelectObject(hDC, old);
    DeleteObject(pen);
}

void draw_borders(HDC hDC, const RECT& U) {
    const int right = 80 * Size_Font_X, bottom = Size_Y * Size_Font_Y;
    const bool separator = Line_Mode && (Size_Y - 1) * Size_Font_Y >= U.top && (Size_Y - 1) * Size_Font_Y <= U.bottom;
    // The outer lines belong to Boarder_On being 0; another value leaves them out. Subtracting 1
    // from the rectangle's sides turns client x into drawing x.
    const bool edges = Boarder_On == 0 && (U.left - 1 <= 0 || U.right - 1 >= right || U.bottom >= bottom);
    if (!edges && !separator) return;
    HPEN pen = CreatePen(PS_SOLID, 1, BORDER_GREY);
    HGDIOBJ old = SelectObject(hDC, pen);
    if (edges) {
        if (U.left - 1 <= 0) {
            MoveToEx(hDC, -1, 0, nullptr);
            LineTo(hDC, -1, bottom + 2);
        }
        if (U.bottom >= bottom - 2) {
            MoveToEx(hDC, -1, bottom + 2, nullptr);
            LineTo(hDC, right, bottom + 2);
        }
        if (U.right - 1 >= right - 2) {
            MoveToEx(hDC, right, bottom + 2, nullptr);
            LineTo(hDC, right, 0);
        }
    }
    if (separator) {
        MoveToEx(hDC, -1, (Size_Y - 1) * Size_Font_Y, nullptr);
        LineTo(hDC, right, (Size_Y - 1) * Size_Font_Y);
    }
    // The pen has to be out of the context before it can be deleted.
    SelectObject(hDC, old);
    DeleteObject(pen);
}

// Fits the window to 80 columns by Size_Y rows (and the rows to the screen).
void fit_window(HWND hWnd) {
    RECT client, window;
    GetClientRect(hWnd, &client);
    GetWindowRect(hWnd, &window);
    // What the frame and caption add to the client area; it is measured, so it follows the current
    // window style.
    const int dx = (window.right - window.left) - (client.right - client.left);
    const int dy = (window.bottom - window.top) - (client.bottom - client.top);
    const int H = Size_Font_Y;
    // Two more pixels hold the left and right lines and three more rows reach the bottom line: 24
    // rows of 10 by 18 cells need a client area of 802 by 435.
    const int width = 80 * Size_Font_X + dx + 2;
    int height = H * Size_Y + dy + 3;
    int top = window.top;
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    if (screen < height && H > 0) {
        // On a screen 768 high with a frame of 60 and cells of 18, (768 - 60 - 3) / 18 leaves 39
        // rows.
        int rows = (screen - dy - 3) / H;
        Size_Y = static_cast<std::int16_t>(rows < 1 ? 1 : (rows > SCREEN_ROWS ? SCREEN_ROWS : rows));
        height = H * Size_Y + dy + 3;
        // The scroll region must end inside the reduced screen, and in line mode above the edit
        // row.
        if (Scroll_Bottom != Size_Y) Scroll_Bottom = Line_Mode ? static_cast<std::int16_t>(Size_Y - 1) : Size_Y;
        if (Scroll_Top > Scroll_Bottom) Scroll_Top = 1;
        top = 0;
    }
    if (window.right - window.left == width && window.bottom - window.top == height && top == window.top) {
        Process_Size = 1;
        return;
    }
    Process_Size = 0;
    SetWindowPos(hWnd, nullptr, window.left, top, width, height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_FRAMECHANGED);
    InvalidateRect(hWnd, nullptr, FALSE);
}

}  // namespace

void Paint_Screen(HWND hWnd) {
    // Returns before the scroll request is touched, so it stays pending for a later paint.
    if (Minimized_Main || !hWnd) return;
    Current_Recorded_Lines = 0;
    const int W = Size_Font_X, H = Size_Font_Y;
    bool scrolled = false;
    RECT strip{};
    if (Requested_Scroll_Amount > 0) {
        const int n = Requested_Scroll_Amount;
        RECT R{1, (Requested_Scroll_Top - 1) * H, 80 * W + 1, Requested_Scroll_Bottom * H};
        // Done before BeginPaint, so the area the scroll uncovers joins the update region of this
        // same paint. Request rows are 1-based and inclusive: 1 to 24 at 18 pixels is y 0 to 432.
        ScrollWindowEx(hWnd, 0, -n * H, &R, &R, nullptr, nullptr, SW_INVALIDATE);
        strip = RECT{0, R.bottom - (n + 1) * H, 80 * W, R.bottom};  // drawn with the origin moved right
        if (strip.top < R.top) strip.top = R.top;
        scrolled = true;
        // Cleared so that the next paint does not scroll again.
        Requested_Scroll_Amount = 0;
        Requested_Scroll_Top = Requested_Scroll_Bottom = -1;
    }
    WM_PAINTED = 0;
    PAINTSTRUCT ps;
    HDC hDC = BeginPaint(hWnd, &ps);
    if (!hDC) return;
    const RECT U = ps.rcPaint;
    if (!Fast_Text_Mode) begin_glyph_paint(hDC);
    // The cached colours describe contexts that no longer exist; keeping them would make
    // set_colors skip calls the new ones need.
    last_foreground = last_background = -1;

    // May lower Size_Y, so it comes before the bottom row is composed and the rows are drawn. A
    // resize marks the whole window for another paint.
    fit_window(hWnd);

    SetViewportOrgEx(hDC, 1, 0, nullptr);
    SetBkMode(hDC, OPAQUE);
    HGDIOBJ old_font = hFont ? SelectObject(hDC, hFont) : nullptr;
    // Lays the default background under the uncovered rows and one row above them; the rows are
    // then drawn over it.
    if (scrolled && hBrush[17]) FillRect(hDC, &strip, hBrush[17]);
    if (Line_Mode) compose_line_mode_row();

    for (int r = 0; r < Size_Y; ++r)
        if (row_meets(r, U)) draw_row(hDC, r, U);
    draw_cursor(hDC, U);
    draw_borders(hDC, U);

    if (!Fast_Text_Mode) end_glyph_paint();
    // Takes the edit text out of the model again, as the row was only borrowed for this paint.
    if (Line_Mode) for (int k = 0; k < 80; ++k) current_char[Size_Y - 1][k] = 32;
    if (old_font) SelectObject(hDC, old_font);
    EndPaint(hWnd, &ps);
}

void Invalidate_Screen(HWND hWnd, int left, int top, int right, int bottom) {
    // Reaches two pixels beyond the cells on each side: column 0 at width 10 occupies client x 1
    // to 11 and marks -1 to 13.
    RECT r{left * Size_Font_X - 1, row_top(top), (right + 1) * Size_Font_X + 3,
           (bottom + 1) * Size_Font_Y + (Line_Mode && bottom == Size_Y - 1 ? 1 : 0)};
    InvalidateRect(hWnd, &r, FALSE);
    if (WM_PAINTED == 0) {
        SendMessage(Main_hWnd, WM_PAINT, 0, 0);
        // Set after the send, because a paint run by that message clears the flag. Later marks
        // then only add to the update region.
        WM_PAINTED = 1;
    }
}

void Repaint_Screen(HWND hWnd) {
    InvalidateRect(hWnd, nullptr, FALSE);
    // Called directly, so it paints even while WM_PAINTED is 1.
    Paint_Screen(hWnd);
}
