// The receive entry: routing of each byte, printable and control characters,
// and the collection of escape sequences.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int ESC_CODE_SIZE = 80;
constexpr int MAX_PARAMS = ESC_CODE_SIZE;  // empty fields count too: "[;;;" is four parameters

extern std::int16_t Inside_ESC;
extern char ESC_Code[ESC_CODE_SIZE];
extern char* ESC_CodeP;

void IO_Stream(HWND hWnd, unsigned char cin);
void IO_String(HWND hWnd, const char* strin);
void Paint_Stream(HWND hWnd, unsigned char cin);
// Parameters of the collected text: the count n >= 1, or -n for "[?".
int strParam(const char* buffer, std::int16_t* param);
