// The "Display" window: shows the received map picture stretched over its
// client area and never keeps the keyboard.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr UINT WM_DISPLAY_PICTURE = WM_USER + 2;  // draw the received picture
constexpr UINT WM_DISPLAY_QUERY = WM_USER + 6;    // answered with 1

extern HWND Display_hWnd;
extern std::int16_t Display_Active;
extern HBITMAP Display_Bitmap;
extern std::int16_t Display_Pixel_X;
extern std::int16_t Display_Pixel_Y;
// Outer position and size of the window (settings "Display_Pos_X" ...).
extern std::int16_t Display_Pos_X;
extern std::int16_t Display_Pos_Y;
extern std::int16_t Display_Size_X;
extern std::int16_t Display_Size_Y;

LRESULT DISPLAYPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The colour of a pixel value: 0 black, 1..7 the bright colours, 8 the
// default foreground, 9 the default background; any other value is black.
COLORREF Display_Pixel_Color(std::uint8_t value);
// Opens the window (owned by `owner`) unless it is open; 1 when it exists.
int Open_Display_Window(HWND owner);
