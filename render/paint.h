// Painting the screen model into the terminal window.
#pragma once
#include <cstdint>
#include "platform/types.h"

extern std::int16_t Size_Font_X;
extern std::int16_t Size_Font_Y;
extern std::int16_t WM_PAINTED;
extern std::int16_t Process_Size;
extern std::int16_t Minimized_Main;
extern std::int16_t Fast_Text_Mode;
extern std::int16_t Boarder_On;
extern HFONT hFont;
extern HFONT uFont;

// Repaints the invalid part of the window now (after a pending scroll).
void Paint_Screen(HWND hWnd);
// Marks cells (inclusive, 0-based); the first mark after a paint paints at once.
void Invalidate_Screen(HWND hWnd, int left, int top, int right, int bottom);
// Marks the whole window without erasing and paints it.
void Repaint_Screen(HWND hWnd);
