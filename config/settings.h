// The setup file's own state: the default setup file's name, the file
// dialog's last answer, the fonts' descriptions and the main window's place.
#pragma once
#include <cstdint>
#include "platform/gdi.h"
#include "platform/types.h"

extern char Config_Name[100];
extern char file_name_returned[100];

// Terminal font and scroll-back font, as the setup file describes them.
extern char Face_Name[100];
extern std::int16_t Font_Size;
extern std::int16_t Font_Bold;
extern char Scroll_Face_Name[100];
extern std::int16_t Scroll_Font_Size;
extern std::int16_t Scroll_Font_Bold;
// The cell width saved with the file; a positive one asks the fonts for that width.
extern std::int16_t Old_Size_X;
extern LOGFONT lf;
extern HFONT hFont_Scroll;

// Top-left corner of the main window.
extern POINT Origin;
