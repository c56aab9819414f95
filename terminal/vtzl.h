// The compact protocol of cooperating hosts: one-byte colours, short cursor
// and erase commands, the line-mode handshake, and the capture of a map
// picture into Display_Buffer (shown by the "Display" window, map_window.h).
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int DISPLAY_WIDTH = 78;
constexpr int DISPLAY_HEIGHT = 40;
constexpr int DISPLAY_PIXELS = DISPLAY_WIDTH * DISPLAY_HEIGHT;  // 3120, two per received byte
constexpr int DISPLAY_BUFFER_SIZE = 3198;                       // one spare row at the end
constexpr int VTZL_PARAM_SIZE = 256;

// Converter states (VTZL_Mode); the lead bytes double as state numbers.
constexpr std::uint8_t VTZL_ARMED = 1;
constexpr std::uint8_t VTZL_ROW_COUNT = 13;
constexpr std::uint8_t VTZL_COLOUR = 14;   // after SO
constexpr std::uint8_t VTZL_FINAL = 15;    // after SI
constexpr std::uint8_t VTZL_ONE = 16;      // after DLE
constexpr std::uint8_t VTZL_THREE = 18;    // after DC2
constexpr std::uint8_t VTZL_TWO = 20;      // after DC4
constexpr std::uint8_t VTZL_BLOCK = 30;    // after RS, until GS

extern std::uint8_t VTZL_Mode;
extern std::int16_t Inside_VTZL;
extern std::uint8_t VTZL_last_char;
extern std::uint8_t VTZL_Param[VTZL_PARAM_SIZE];
extern std::int16_t VTZL_Count;

// Pixel values still to come in a picture transfer; -1 when none runs.
extern std::int16_t Display_Count;
// The picture, 78 pixel values per row, 40 rows, from the top-left.
extern std::uint8_t Display_Buffer[DISPLAY_BUFFER_SIZE];

// Non-zero (-1) when the byte was taken by the protocol, 0 when the
// interpreter must handle it.
int VTZL_To_VT100(HWND hWnd, unsigned char cin);
// One byte of a map picture transfer (while Display_Count > 0): two pixels,
// the left one in the low three bits of byte - 48.
void Display_Capture(unsigned char cin);
// Every pixel of the picture back to 2 (the start state).
void Display_Buffer_Reset();
// The converter back to its start state (armed, nothing collected).
void VTZL_Reset();
