// The blinking cursor bar.
#pragma once
#include <cstdint>
#include "platform/types.h"

extern std::int16_t Cursor_State;
extern std::int16_t Cursor_iTimer;

void Cursor_Toggle(HWND hWnd);
void Cursor_Off(HWND hWnd);
// The cursor's cell: the model's cursor, or the edit position in line mode.
void Cursor_Cell(int* column, int* row);
