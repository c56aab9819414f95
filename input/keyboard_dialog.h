// The "Keyboard Redefinitions" dialog: choose a key by pressing it, then
// store or remove the text it sends.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Control numbers of the dialog resource "Keyboard".
constexpr int IDD_KEY_TEXT = 503, IDD_KEY_SELECT = 504, IDD_KEY_REDEFINE = 505, IDD_KEY_RESTORE = 506,
              IDD_KEY_CODE = 507, IDD_KEY_OK = 508;

extern std::int16_t Key_Select_Mode;
extern std::int16_t Key_Selected;
extern HWND Keyboard_hWnd;
extern WNDPROC lpKeyboardSelectProc;
extern WNDPROC lpKeyboardSelectCtrl;

BOOL KEYBOARDPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT KEYBOARDSELECTPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
