/*
 * Defines the setup state shared through settings.h, with the values that hold until other code
 * assigns them.
 */
#include "config/settings.h"

char Config_Name[100] = "";
char file_name_returned[100] = "";
char Face_Name[100] = "Courier New";
std::int16_t Font_Size = 12;
std::int16_t Font_Bold = 0;
char Scroll_Face_Name[100] = "Courier New";
std::int16_t Scroll_Font_Size = 10;
std::int16_t Scroll_Font_Bold = 0;
std::int16_t Old_Size_X = -1;
LOGFONT lf;
HFONT hFont_Scroll = nullptr;
POINT Origin;
