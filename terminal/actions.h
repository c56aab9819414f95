// What each escape sequence does once its final byte has arrived.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Moves a pending wrap to column 0 of the next row (no scroll).
void Resolve_Wrap();
void Cursor_Up(HWND hWnd, int n, const std::int16_t* p);
void Cursor_Down(HWND hWnd, int n, const std::int16_t* p);
void Cursor_Forward(int n, const std::int16_t* p);
void Cursor_Back(int n, const std::int16_t* p);
void Cursor_Position(HWND hWnd, int n, const std::int16_t* p);
void Erase_Display(HWND hWnd, int n, const std::int16_t* p);
void Erase_Line(HWND hWnd, int n, const std::int16_t* p);
void Insert_Lines(HWND hWnd, int n, const std::int16_t* p);
void Delete_Lines(HWND hWnd, int n, const std::int16_t* p);
void Delete_Chars(HWND hWnd, int n, const std::int16_t* p);
void Reset_Terminal(HWND hWnd);
void Set_Modes(int n, const std::int16_t* p, bool set);
void Select_Rendition(int n, const std::int16_t* p);
void Status_Report(int n, const std::int16_t* p);
void Set_Scroll_Region(HWND hWnd, int n, const std::int16_t* p);
