// Start-up state shared by every subsystem: the terminal window.
#pragma once
#include "platform/types.h"

extern HWND Main_hWnd;
