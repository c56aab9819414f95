/*
 * Holds the terminal's text in three parallel grids and scrolls, blanks and colours it. Scrolling
 * changes the grids at once, but the pixels follow in two ways: Scroll_Page leaves them to
 * Request_Scroll, which gathers repeated scrolls of one region for a later Paint_Screen, while
 * Scroll_Page_Up shifts them immediately. Rows in scroll calls count from 1, grid rows from 0.
 * Colours and brushes are empty until reset_colors has run, and the grids hold zeros, not spaces,
 * until clear_current_screen.
 */
#include "terminal/screen_model.h"
#include <algorithm>
#include <cstring>
#include "app/startup.h"
#include "input/line_editor.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "render/paint.h"

std::uint8_t current_char[SCREEN_ROWS][SCREEN_COLUMNS];
std::uint8_t current_color[SCREEN_ROWS][SCREEN_COLUMNS];
std::uint8_t current_status[SCREEN_ROWS][SCREEN_COLUMNS];

std::int16_t Size_Y = 25;
std::int16_t Current_Pos_X = 0;
std::int16_t Current_Pos_Y = 0;
std::int16_t Current_Pos_Color = 7;
std::int16_t Current_Pos_Status = 0;
std::int16_t Current_At_80 = 0;
std::int16_t Scroll_Top = 1;
std::int16_t Scroll_Bottom = 25;
std::int16_t AutoWrap = 1;
std::int16_t AutoCR = 0;
std::int16_t AutoInsert = 0;
std::int16_t ANSICursorKeys = 1;
std::int16_t cursor_bold = 0;
std::int16_t cursor_reverse = 0;
std::int16_t Saved_X = 0;
std::int16_t Saved_Y = 0;
std::int16_t Saved_Color = 0;

COLORREF Color_Ref[COLOR_ENTRIES];
COLORREF Color_Old[COLOR_ENTRIES];
HBRUSH hBrush[COLOR_ENTRIES];
std::int16_t Clear_Color_Old = 1;
std::int16_t Contrast_Value = 50;
std::int16_t Color_Fore_R = -1, Color_Fore_G = -1, Color_Fore_B = -1;
std::int16_t Color_Back_R = -1, Color_Back_G = -1, Color_Back_B = -1;

// The one pending scroll: its region, and how many lines it has gathered. An amount of 0 means
// none is pending.
std::int16_t Requested_Scroll_Top = 0;
std::int16_t Requested_Scroll_Bottom = 0;
std::int16_t Requested_Scroll_Amount = 0;
std::int16_t Max_Scroll_Lines = 5;
std::int16_t Current_Recorded_Lines = 0;

namespace {

// Colour values carry 2 in the top byte: palette displays match them to the
// nearest palette entry.
COLORREF palette_rgb(int r, int g, int b) { return RGB(r, g, b) | 0x02000000u; }

void blank_row(int row) {
    std::memset(current_char[row], 32, SCREEN_COLUMNS);
    std::memset(current_color[row], 7, SCREEN_COLUMNS);
    std::memset(current_status[row], 0, SCREEN_COLUMNS);
}

void copy_row(int to, int from) {
    std::memcpy(current_char[to], current_char[from], SCREEN_COLUMNS);
    std::memcpy(current_color[to], current_color[from], SCREEN_COLUMNS);
    std::memcpy(current_status[to], current_status[from], SCREEN_COLUMNS);
}

// Row arguments limited to the grids, whatever a caller passes.
bool region_in_grid(int& top_range, int& bot_range) {
    // Rows 0..200 become 1..80, while 5..3 or 90..100 gives false and the callers leave the grids
    // alone.
    if (top_range < 1) top_range = 1;
    if (bot_range > SCREEN_ROWS) bot_range = SCREEN_ROWS;
    return top_range <= bot_range;
}

}  // namespace

void reset_colors() {
    int v = Contrast_Value;
    // Contrast 0..100 maps to levels 0..255 in two straight parts that meet at 50: L is 40 at 25,
    // 80 at 50 and 255 at 100; M is 70, 140 and 255.
    int L = v < 50 ? v * 80 / 50 : 80 + (v * 175 - 8750) / 50;
    int M = v < 50 ? v * 140 / 50 : 140 + (v * 115 - 5750) / 50;
    const int levels[16][3] = {
        {0, 0, 0},     {L, 0, 0},     {0, L, 0},     {L, L, 0},   {0, 0, L},     {L, 0, L},
        {0, L, L},     {L, L, L},     {M, M, M},     {255, L, L}, {L, 255, L},   {255, 255, L},
        {L, L, 255},   {255, L, 255}, {L, 255, 255}, {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i) Color_Ref[i] = palette_rgb(levels[i][0], levels[i][1], levels[i][2]);
    // A red of -1 stands for colours not chosen yet. The defaults are written back, so later calls
    // take the other branch and a new contrast leaves entries 16 and 17 as they are.
    if (Color_Fore_R == -1 || Color_Back_R == -1) {
        Color_Ref[16] = palette_rgb(L, L, L);
        Color_Ref[17] = palette_rgb(0, 0, 0);
        Color_Fore_R = Color_Fore_G = Color_Fore_B = static_cast<std::int16_t>(L);
        Color_Back_R = Color_Back_G = Color_Back_B = 0;
    } else {
        Color_Ref[16] = palette_rgb(Color_Fore_R & 255, Color_Fore_G & 255, Color_Fore_B & 255);
        Color_Ref[17] = palette_rgb(Color_Back_R & 255, Color_Back_G & 255, Color_Back_B & 255);
    }
    for (int i = 0; i < COLOR_ENTRIES; ++i) {
        // A brush whose colour is unchanged is kept. One that could not be created stays null and
        // is tried again on the next call.
        if ((Clear_Color_Old || Color_Ref[i] != Color_Old[i]) && hBrush[i]) {
            DeleteObject(hBrush[i]);
            hBrush[i] = nullptr;
        }
        if (!hBrush[i]) hBrush[i] = CreateSolidBrush(Color_Ref[i]);
        Color_Old[i] = Color_Ref[i];
    }
    Clear_Color_Old = 0;
}

void clear_current_screen() {
    for (int row = 0; row < SCREEN_ROWS; ++row) blank_row(row);
    if (Main_hWnd) InvalidateRect(Main_hWnd, nullptr, FALSE);
}

void reset_scroll_region() {
    Scroll_Top = 1;
    Scroll_Bottom = Line_Mode ? static_cast<std::int16_t>(Size_Y - 1) : Size_Y;
}

void Scroll_Page(HWND, int top_range, int bot_range) {
    if (!region_in_grid(top_range, bot_range)) return;
    // Top to bottom, so each row is read before it is overwritten: for 1..25, grid row 1 goes to 0
    // and so on up to 24 to 23, then row 24 is blanked.
    for (int r = top_range - 1; r <= bot_range - 2; ++r) copy_row(r, r + 1);
    blank_row(bot_range - 1);
    Request_Scroll(top_range, bot_range);
}

void Scroll_Page_Up(HWND hWnd, int top_range, int bot_range) {
    if (!region_in_grid(top_range, bot_range)) return;
    // Bottom to top here; the other way round would fill the region with copies of its first row.
    for (int r = bot_range - 1; r >= top_range; --r) copy_row(r, r - 1);
    blank_row(top_range - 1);
    // Cells lie one pixel right of the client origin: the last cell column ends at 80 * W + 1.
    RECT clip{0, (top_range - 1) * Size_Font_Y, 80 * Size_Font_X + 1, bot_range * Size_Font_Y};
    ScrollWindow(hWnd, 0, Size_Font_Y, &clip, &clip);
    Paint_Screen(hWnd);
}

// Adds one line to the pending scroll if the region matches. For another region the old scroll is
// painted or dropped first, which leaves the amount at 0, so the second pass records the new one
// and the loop ends.
void Request_Scroll(int top, int bottom) {
    for (;;) {
        Current_Recorded_Lines = 0;
        if (Requested_Scroll_Amount == 0) {
            Requested_Scroll_Top = static_cast<std::int16_t>(top);
            Requested_Scroll_Bottom = static_cast<std::int16_t>(bottom);
            Requested_Scroll_Amount = 1;
            break;
        }
        if (top == Requested_Scroll_Top && bottom == Requested_Scroll_Bottom) {
            // A window that cannot paint (minimized) gathers every scroll of a
            // flood; past the region's height (and the batch size that makes the
            // paint) more lines change nothing the deferred paint shows, so the
            // count stops there instead of overflowing.
            const int most = std::max(bottom - top + 1, static_cast<int>(Max_Scroll_Lines));
            // With a batch size of 5, a 24-row region stops counting at 24 and a 3-row region at
            // 5, so the test after the loop can still be met.
            if (Requested_Scroll_Amount < most) ++Requested_Scroll_Amount;
            break;
        }
        Paint_Screen(Main_hWnd);
        // A minimized window keeps its pending scroll; the grids have moved
        // already, so the whole window is simply repainted later.
        if (Requested_Scroll_Amount != 0) {
            Requested_Scroll_Amount = 0;
            Requested_Scroll_Top = Requested_Scroll_Bottom = -1;
            if (Main_hWnd) InvalidateRect(Main_hWnd, nullptr, FALSE);
        }
    }
    if (Requested_Scroll_Amount >= Max_Scroll_Lines) Paint_Screen(Main_hWnd);
}
