// Menus from templates on a window: items, commands and check marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace {

// Loads a menu from a flat template array and checks its structure, then gives one to a real
// window and checks how choices travel. A popup entry opens a level that the next end entry
// closes, so this list yields three top-level entries: two popups and the plain item 105. The
// first test only reads the loaded menu back. The second sends choices through the window
// procedure into a shared vector, which it empties before choosing anything.
const MenuTemplateItem kMenu[] = {
    {MT_POPUP, "&File", 0}, {MT_ITEM, "&Open", 106}, {MT_SEPARATOR, nullptr, 0}, {MT_ITEM, "E&xit", 101},
    {MT_END, nullptr, 0},   {MT_POPUP, "&Edit", 0},  {MT_ITEM, "&Line Mode", 123}, {MT_END, nullptr, 0},
    {MT_ITEM, "&Dialing", 105},
};

std::vector<WPARAM> commands;
LRESULT MENUTESTPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) commands.push_back(wParam);
    return DefWindowProc(hWnd, message, wParam, lParam);
}

TEST(Menu, TemplateBuildsTheMenuInOrder) {
    RegisterMenuTemplate("TestMenu", kMenu, static_cast<int>(sizeof kMenu / sizeof kMenu[0]));
    EXPECT_EQ(LoadMenu(0, "NoSuchMenu"), nullptr);
    HMENU m = LoadMenu(0, "testmenu");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(GetMenuItemCount(m), 3);
    char buf[40];
    GetMenuString(m, 0, buf, sizeof buf, MF_BYPOSITION);
    EXPECT_STREQ(buf, "&File");
    HMENU file = GetSubMenu(m, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 106u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(file, 2), 101u);
    // A popup has no command identifier of its own, so all ones comes back instead.
    EXPECT_EQ(GetMenuItemID(m, 0), 0xFFFFFFFFu);
    EXPECT_EQ(GetMenuItemID(m, 2), 105u);
    // Lookup by command goes down into popups: 123 sits under the second popup and is still found
    // from the bar.
    GetMenuString(m, 123, buf, sizeof buf, MF_BYCOMMAND);
    EXPECT_STREQ(buf, "&Line Mode");
    EXPECT_EQ(GetMenuString(m, 999, buf, sizeof buf, MF_BYCOMMAND), 0);
    EXPECT_TRUE(DestroyMenu(m));
}

TEST(Menu, ChoosingAnItemPostsItsCommandAndCheckMarksFollowTheProgram) {
    WNDCLASS wc;
    wc.lpfnWndProc = MENUTESTPROC;
    wc.lpszClassName = "MenuTestWindow";
    RegisterClass(&wc);
    RegisterMenuTemplate("TestMenu", kMenu, static_cast<int>(sizeof kMenu / sizeof kMenu[0]));
    HMENU m = LoadMenu(0, "TestMenu");
    HWND w = CreateWindow("MenuTestWindow", "Menus", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, m, 0, nullptr);
    ASSERT_NE(w, nullptr);
    ShowWindow(w, SW_SHOW);
    EXPECT_EQ(GetMenu(w), m);
    commands.clear();
    EXPECT_TRUE(SimulateMenuCommand(w, 123));
    EXPECT_TRUE(SimulateMenuCommand(w, 105));
    EXPECT_FALSE(SimulateMenuCommand(w, 777));
    EXPECT_TRUE(commands.empty()) << "menu commands are posted";
    PumpPendingMessages();
    EXPECT_EQ(commands, (std::vector<WPARAM>{123, 105}));
    EXPECT_EQ(GetMenuState(m, 123, MF_BYCOMMAND), MF_UNCHECKED) << "choosing does not check the item";
    // The return value is the state before the call, so setting the mark for the first time gives
    // unchecked.
    EXPECT_EQ(CheckMenuItem(m, 123, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(m, 123, MF_BYCOMMAND), MF_CHECKED);
    SimulateMenuCommand(w, 123);
    PumpPendingMessages();
    EXPECT_EQ(GetMenuState(m, 123, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m, 123, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m, 999, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFFu);
    // The window still uses the menu, so the call is refused; in the test above no window holds it
    // and it succeeds.
    EXPECT_FALSE(DestroyMenu(m)) << "a menu shown by a window stays";
    DestroyWindow(w);
    PumpPendingMessages();
}

}  // namespace
