// The terminal window procedure: creation and teardown of every subsystem,
// keys, menu commands, mouse, resizing and the 50 ms timer.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr UINT TERMINAL_TIMER = 104;

extern std::int16_t Auto_Timer;
extern std::int16_t timer_proxy;
extern std::int16_t Requested_Size_X;
extern std::int16_t Requested_Size_Y;
extern std::int16_t CTL3D_Controls;

LRESULT TERMWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The cell-size rule: from the terminal font's metrics and the adjustments.
void compute_cell_size(HDC hDC);
// Builds the word-pick text for a click at column k of row r (0-based).
void pick_word(int k, int r, char* out, int size);
