// The settings dialogs' settings and pending values.
#include "config/settings_dialogs.h"

// Gives the settings dialogs' shared globals their startup values; the dialog code reads and
// changes them through the extern declarations in the header.
std::int16_t Adjust_Font_X = 0;
std::int16_t Adjust_Font_Y = 0;
std::int16_t Request_Font_Adjust_X = -999;
std::int16_t Request_Font_Adjust_Y = -999;
std::int16_t g_temp1 = 0;
std::int16_t old_Fast_Text_Mode = 0;
std::int16_t new_HW_Flow_Ctl_CTS = 0;
std::int16_t new_HW_Flow_Ctl_DSR = 0;
std::int16_t new_SW_Flow_Ctl = 0;
std::int16_t old_contrast = 50;
// The element type is signed 16-bit, so no rate above 32767 fits here.
const std::int16_t Baud_List[BAUD_LIST_SIZE] = {300, 1200, 2400, 4800, 7200, 9600, 12000, 14400, 19200, 28800};
