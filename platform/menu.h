// Menus on top-level windows: loading a menu by name, the menu of a window,
// check marks. Choosing an item posts WM_COMMAND with its number.
#pragma once
#include "platform/types.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;

HMENU LoadMenu(HINSTANCE hInst, const char* name);
HMENU GetMenu(HWND hWnd);
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
