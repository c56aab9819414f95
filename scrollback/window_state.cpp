// The scroll-back window's state.
#include "scrollback/window.h"

HWND Buffer_hWnd = nullptr;
std::int16_t Buffer_Open = 0;
std::int16_t Minimized_Buffer = 0;
POINT Buffer_Origin{0, 0};
// Starting size; store_rect replaces it when the window moves or changes size.
POINT Buffer_Size{400, 300};
std::int16_t Scroll_Size_Font_X = 8;
std::int16_t Scroll_Size_Font_Y = 12;
std::int16_t Scroll_Pos_X = 0;
std::int16_t Scroll_Pos_Y = 0;
std::int16_t scroll_lines_displayed = 0;
// Minus one means that no row is marked.
std::int16_t Scroll_Mark_Top = -1;
std::int16_t Scroll_Mark_Bottom = -1;
// Minus one matches no colour pair.
std::int16_t Scroll_Current_Color = -1;
std::int16_t scroll_output_rows = 0;
