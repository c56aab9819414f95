// Menus on top-level windows: templates registered by the program, loading
// a menu by name, the menu of a window, check marks. Choosing an item posts
// WM_COMMAND to the window with the item's number as wParam (lParam 0).
#pragma once
#include "platform/types.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;

// A menu template is a flat list: MT_POPUP opens a submenu that runs to its
// MT_END; MT_ITEM is a command (also at the top level); texts carry "&"
// before the mnemonic letter.
enum MenuTemplateKind { MT_ITEM, MT_POPUP, MT_END, MT_SEPARATOR };
struct MenuTemplateItem {
    MenuTemplateKind kind;
    const char* text;
    UINT id;
};
// Registers (or replaces) the template `name`; the items are copied.
void RegisterMenuTemplate(const char* name, const MenuTemplateItem* items, int count);

// A new menu from the template `name` (names match without regard to case);
// nullptr when there is none.
HMENU LoadMenu(HINSTANCE hInst, const char* name);
BOOL DestroyMenu(HMENU menu);
HMENU GetMenu(HWND hWnd);
// Sets or clears the check mark of the item with that number (in submenus
// too); returns the previous state (MF_CHECKED or MF_UNCHECKED), or
// 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags);
UINT GetMenuState(HMENU menu, UINT idOrPos, UINT flags);  // 0xFFFFFFFF when missing
int GetMenuItemCount(HMENU menu);                          // -1 for no menu
HMENU GetSubMenu(HMENU menu, int pos);
UINT GetMenuItemID(HMENU menu, int pos);  // 0xFFFFFFFF for a submenu or a bad position
int GetMenuString(HMENU menu, UINT idOrPos, char* buffer, int size, UINT flags);

// For tests: chooses the item as a click on the window's menu bar would.
BOOL SimulateMenuCommand(HWND hWnd, UINT id);
