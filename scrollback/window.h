// The scroll-back window ("SSB"): a snapshot of the stored lines with line
// numbers, scrolling, marks and copying to the clipboard.
#pragma once
#include <cstdint>
#include "platform/types.h"

extern HWND Buffer_hWnd;
extern std::int16_t Buffer_Open;
extern std::int16_t Minimized_Buffer;
extern POINT Buffer_Origin;
extern POINT Buffer_Size;
extern std::int16_t Scroll_Size_Font_X;
extern std::int16_t Scroll_Size_Font_Y;
extern std::int16_t Scroll_Pos_X;
extern std::int16_t Scroll_Pos_Y;
extern std::int16_t scroll_lines_displayed;
extern std::int16_t Scroll_Mark_Top;
extern std::int16_t Scroll_Mark_Bottom;
extern std::int16_t Scroll_Current_Color;
// Rows of the snapshot taken when the window was created.
extern std::int16_t scroll_output_rows;

LRESULT BUFFERPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
int DoScrollMsg(HWND hWnd, int nBar, WPARAM wParam, LPARAM lParam);
