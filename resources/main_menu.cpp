// The menu "MainMenu" of the terminal window: menus, item texts with their
// mnemonics, and command numbers, in menu order.
#include "platform/menu.h"
#include "resources/resources.h"

namespace {
// Each MT_POPUP needs its MT_END; items between them belong to that menu, while "Dialing" and
// "Buffer" stand outside and sit directly on the menu bar. Popups carry 0 because they send no
// command. Command numbers must stay distinct across the whole table, and a mnemonic should be
// distinct within its own menu.
const MenuTemplateItem Main_Menu[] = {
    {MT_POPUP, "&File", 0},
    {MT_ITEM, "&Open Setup", 106},
    {MT_ITEM, "&Save Setup", 107},
    {MT_ITEM, "&Default Setup", 108},
    {MT_ITEM, "Spawn &Child", 119},
    {MT_ITEM, "E&xit", 101},
    {MT_END, nullptr, 0},
    {MT_POPUP, "&Edit", 0},
    {MT_ITEM, "&Reset Terminal", 110},
    {MT_ITEM, "&Unix Rows Set", 111},
    {MT_ITEM, "Dump &Clipboard", 120},
    {MT_ITEM, "&Disconnect", 115},
    {MT_ITEM, "&Line Mode", 123},
    {MT_END, nullptr, 0},
    {MT_POPUP, "&Options", 0},
    {MT_ITEM, "&Config", 102},
    {MT_ITEM, "Fo&nt Config", 121},
    {MT_ITEM, "C&omm Config", 122},
    {MT_ITEM, "Terminal &Font", 104},
    {MT_ITEM, "&Buffer Font", 113},
    {MT_ITEM, "Con&trast", 116},
    {MT_ITEM, "&Keyboard", 117},
    {MT_ITEM, "&Reactive Commands", 124},
    {MT_END, nullptr, 0},
    {MT_ITEM, "&Dialing", 105},
    {MT_ITEM, "&Buffer", 109},
    {MT_POPUP, "&Help", 0},
    {MT_ITEM, "&Contents", 114},
    {MT_ITEM, "&Winsock Status", 118},
    {MT_ITEM, "&About Zentyl", 100},
    {MT_END, nullptr, 0},
};
}  // namespace

void Register_Main_Menu(void) {
    // The count is taken from the array, closing MT_END entries included, so added items need no
    // change here.
    RegisterMenuTemplate("MainMenu", Main_Menu, static_cast<int>(sizeof Main_Menu / sizeof Main_Menu[0]));
}
