// Least form for now: the protocol is not understood yet, so no byte is taken
// and no picture transfer ever starts.
#include "terminal/vtzl.h"

std::uint8_t VTZL_Mode = 1;
std::int16_t Inside_VTZL = 0;
std::int16_t Display_Count = -1;

int VTZL_To_VT100(HWND, unsigned char) { return 0; }

void Display_Capture(unsigned char) { Display_Count = -1; }
