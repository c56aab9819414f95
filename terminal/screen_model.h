// The screen model: the three 80 x 80 grids, the cursor and current colour,
// the scroll region, the terminal modes, the saved cursor, the colour table
// with its brushes, and the record of the deferred pixel scroll.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 80;  // rows kept in the grids; Size_Y of them are shown

extern std::uint8_t current_char[SCREEN_ROWS][SCREEN_COLUMNS];
extern std::uint8_t current_color[SCREEN_ROWS][SCREEN_COLUMNS];
extern std::uint8_t current_status[SCREEN_ROWS][SCREEN_COLUMNS];

extern std::int16_t Size_Y;
extern std::int16_t Current_Pos_X;
extern std::int16_t Current_Pos_Y;
extern std::int16_t Current_Pos_Color;
extern std::int16_t Current_Pos_Status;
extern std::int16_t Current_At_80;
extern std::int16_t Scroll_Top;
extern std::int16_t Scroll_Bottom;
extern std::int16_t AutoWrap;
extern std::int16_t AutoCR;
extern std::int16_t AutoInsert;
extern std::int16_t ANSICursorKeys;
extern std::int16_t cursor_bold;
extern std::int16_t cursor_reverse;
extern std::int16_t Saved_X;
extern std::int16_t Saved_Y;
extern std::int16_t Saved_Color;

constexpr int COLOR_ENTRIES = 18;
extern COLORREF Color_Ref[COLOR_ENTRIES];
extern COLORREF Color_Old[COLOR_ENTRIES];
extern HBRUSH hBrush[COLOR_ENTRIES];
extern std::int16_t Clear_Color_Old;
extern std::int16_t Contrast_Value;
extern std::int16_t Color_Fore_R, Color_Fore_G, Color_Fore_B;
extern std::int16_t Color_Back_R, Color_Back_G, Color_Back_B;

extern std::int16_t Requested_Scroll_Top;
extern std::int16_t Requested_Scroll_Bottom;
extern std::int16_t Requested_Scroll_Amount;
extern std::int16_t Max_Scroll_Lines;
extern std::int16_t Current_Recorded_Lines;

void reset_colors();
void clear_current_screen();
void Scroll_Page(HWND hWnd, int top_range, int bot_range);
void Scroll_Page_Up(HWND hWnd, int top_range, int bot_range);
void Request_Scroll(int top, int bottom);

// The full-height scroll region: 1..Size_Y, or 1..Size_Y - 1 while the line
// editor owns the bottom row.
void reset_scroll_region();
