// The "Reactive Command Set" dialog: the commands by name, with fields for
// name, trigger and command text.
#pragma once
#include "platform/types.h"

// Control numbers of the dialog resource "Reactive_Commands".
constexpr int IDD_REACT_ADD = 600, IDD_REACT_DELETE = 601, IDD_REACT_LIST = 602, IDD_REACT_NAME = 603,
              IDD_REACT_TRIGGER = 604, IDD_REACT_CODE = 605;
// The message with which the dialog fills itself again.
constexpr UINT WM_REACTIVE_REFILL = WM_USER + 4;

BOOL REACTIVEPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
