// Least form for now: only the terminal window's handle; the start-up itself comes later.
#include "app/startup.h"

HWND Main_hWnd = nullptr;
