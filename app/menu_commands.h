// The menu commands of the terminal window.
#pragma once
#include "platform/common_dialogs.h"
#include "platform/types.h"

// The font dialog's shared description.
extern CHOOSEFONT cf;

// Carries out menu command `wParam` (100..124) for the terminal window.
void Interp_Menu(HWND hWnd, WPARAM wParam, LPARAM lParam);
