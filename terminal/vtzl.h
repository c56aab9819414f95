// The compact protocol of cooperating hosts and the map picture capture.
#pragma once
#include <cstdint>
#include "platform/types.h"

extern std::uint8_t VTZL_Mode;
extern std::int16_t Inside_VTZL;
extern std::int16_t Display_Count;

// Non-zero when the byte was taken by the protocol.
int VTZL_To_VT100(HWND hWnd, unsigned char cin);
// One byte of a map picture transfer (while Display_Count > 0).
void Display_Capture(unsigned char cin);
