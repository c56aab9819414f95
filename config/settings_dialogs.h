// The settings dialogs: "Config", "Communications Configuration", "Font
// Configuration", "Contrast" and the About box, with their pending values.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Pixels added to the character cell; requests wait for the next tick (-999: none).
extern std::int16_t Adjust_Font_X;
extern std::int16_t Adjust_Font_Y;
extern std::int16_t Request_Font_Adjust_X;
extern std::int16_t Request_Font_Adjust_Y;

extern std::int16_t g_temp1;
extern std::int16_t old_Fast_Text_Mode;
extern std::int16_t new_HW_Flow_Ctl_CTS;
extern std::int16_t new_HW_Flow_Ctl_DSR;
extern std::int16_t new_SW_Flow_Ctl;
extern std::int16_t old_contrast;
constexpr int BAUD_LIST_SIZE = 10;
extern const std::int16_t Baud_List[BAUD_LIST_SIZE];

BOOL CONFIGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL COMMCFGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL FONTCONFIGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CONTRASTPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL ABOUTPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
