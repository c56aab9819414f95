// The menu commands, one by one, on an offscreen terminal window.
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/menu_commands.h"
#include "app/startup.h"
#include "config/dialing.h"
#include "config/send_capture.h"
#include "config/settings.h"
#include "input/dump.h"
#include "input/line_editor.h"
#include "link/network.h"
#include "link/send.h"
#include "link/serial_settings.h"
#include "platform/clipboard.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/help.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "scrollback/window.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"
#include "tests/app/terminal_fixture.h"
#include "tests/config/dialog_fixture.h"

namespace {

// Sends command numbers straight to Interp_Menu and checks what follows: global settings, window
// state, recorded message boxes and the strings caught in `sent`. A TerminalFixture in the test
// body supplies the terminal window and its setup, while the MenuCommands fixture stands in for
// the outside world: sending goes to a vector, and file and font dialogs take their answers from a
// queue. An answer has to be queued before the command that opens the dialog; a dialog with
// nothing queued counts as cancelled. The settings are process-wide globals, so several tests put
// back by hand what they changed.
const char* kNetwork = "Default_Port=-1\n";

std::string title(HWND w) {
    char buf[100];
    GetWindowText(w, buf, sizeof buf);
    return buf;
}

// SetUp redirects sending and the common dialogs, and TearDown undoes both. The TerminalFixture is
// a local of the test body, so its window is gone before TearDown runs, while `sent` lives on
// until after it.
struct MenuCommands : ::testing::Test {
    std::vector<std::string> sent;
    void SetUp() override {
        register_test_templates();
        WNDCLASS wc;
        wc.lpfnWndProc = BUFFERPROC;
        wc.lpszClassName = "SSB";
        RegisterClass(&wc);  // as the start-up registers it (a second time fails harmlessly)
        Config_Send_Capture = &sent;
        CommonDialogsAnswer(true);
        CommonDialogsClear();
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body early and can leave the scroll back window open.
        // IsWindow guards against a handle whose window was already destroyed.
        if (Buffer_hWnd && IsWindow(Buffer_hWnd)) DestroyWindow(Buffer_hWnd);
        // The capture pointer aims at a member of this object, so it must be cleared before the
        // object dies.
        Config_Send_Capture = nullptr;
        CommonDialogsAnswer(false);
        ClipboardFailOpen(false);
        // Drops text that a test queued for dumping, which would otherwise still be waiting in the
        // next test.
        Dump_Reset();
    }
    // Queues one confirmed file choice. One dialog uses it up, so a test that opens two file
    // dialogs calls this twice.
    void answer_file(const std::string& path) {
        CommonDialogAnswer a;
        a.ok = true;
        a.path = path;
        CommonDialogsQueueAnswer(a);
    }
    static void set_clipboard(const std::string& text) {
        // An ASSERT in a helper returns from the helper alone; the calling test goes on with the
        // clipboard unchanged.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // Empty text puts no CF_TEXT on the clipboard at all, which is not the same as putting an
        // empty string there.
        if (!text.empty()) {
            HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
            std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
            GlobalUnlock(mem);
            // A successful call hands the memory to the clipboard, so it is not freed here.
            SetClipboardData(CF_TEXT, mem);
        }
        CloseClipboard();
    }
    // Takes the posted messages for the window off the queue without
    // handling them; whether one was `message` with `wParam`.
    static bool posted(HWND w, UINT message, WPARAM wParam, LPARAM* lParam = nullptr) {
        bool seen = false;
        MSG msg;
        // The limit of 1000 ends the loop even if new messages keep arriving for the window.
        for (int i = 0; i < 1000 && PeekMessage(&msg, w, 0, 0, PM_REMOVE); ++i)
            if (msg.message == message && msg.wParam == wParam) {
                // The loop goes on after a match to empty the queue, so with several matches
                // lParam receives the last one.
                seen = true;
                if (lParam) *lParam = msg.lParam;
            }
        return seen;
    }
};

}  // namespace

TEST_F(MenuCommands, ResetTerminalClearsAndSendsALineFeedOnlyWhenConnected) {
    TerminalFixture t("", kNetwork);
    // The escape sequence counts from one: row 5 is t.row(4), and the text starts in column 10.
    // Both the text and the cursor position must be gone after the reset.
    IO_String(t.w, "\x1b[5;10Hhello");
    // Test_Mode 1 means there is no connection, so the reset must stay on the screen; with 0
    // below, the same command also sends its line feed.
    Test_Mode = 1;
    Interp_Menu(t.w, 110, 0);
    EXPECT_EQ(t.row(4), "");
    EXPECT_EQ(Current_Pos_X, 0);
    EXPECT_EQ(Current_Pos_Y, 0);
    EXPECT_TRUE(sent.empty());
    Test_Mode = 0;
    Interp_Menu(t.w, 110, 0);
    EXPECT_EQ(sent, (std::vector<std::string>{"\n"}));
}

TEST_F(MenuCommands, UnixRowsSetTellsTheUsableRows) {
    TerminalFixture t("", kNetwork);
    Test_Mode = 0;
    Interp_Menu(t.w, 111, 0);
    Interp_Menu(t.w, 123, 0);  // line mode on: one row less
    EXPECT_EQ(Line_Mode, 1);
    // Line mode takes one of the 25 rows, so the next command 111 reports 24. The second 123
    // switches it off again and gives the row back.
    EXPECT_EQ(Scroll_Bottom, 24);
    Interp_Menu(t.w, 111, 0);
    Interp_Menu(t.w, 123, 0);
    EXPECT_EQ(Line_Mode, 0);
    EXPECT_EQ(Scroll_Bottom, 25);
    // Exactly two strings were sent, one for each command 111, so switching line mode sends
    // nothing to the host.
    EXPECT_EQ(sent, (std::vector<std::string>{"\nstty rows 25\n", "\nstty rows 24\n"}));
}

TEST_F(MenuCommands, BufferNeedsTwoLinesAndASecondCommandOnlyFocuses) {
    TerminalFixture t("", kNetwork);
    Interp_Menu(t.w, 109, 0);
    EXPECT_EQ(Buffer_Open, 0);
    Update_Buffer('a');
    Update_Buffer('\n');
    Interp_Menu(t.w, 109, 0);
    // One finished line is in the store here, which is still too few; the line made of 'b' is the
    // second and lets the window open.
    EXPECT_EQ(Buffer_Open, 0);
    Update_Buffer('b');
    Update_Buffer('\n');
    Interp_Menu(t.w, 109, 0);
    ASSERT_EQ(Buffer_Open, 1);
    HWND first = Buffer_hWnd;
    EXPECT_EQ(title(first), "Scroll Back Buffer");
    Interp_Menu(t.w, 109, 0);
    // The same handle shows that the open window was reused, not replaced by a new one.
    EXPECT_EQ(Buffer_hWnd, first);
    EXPECT_EQ(GetFocus(), first);
    DestroyWindow(first);
    // Destroying the window must clear the flag, or the next command 109 would try to focus a
    // window that no longer exists.
    EXPECT_EQ(Buffer_Open, 0);
}

TEST_F(MenuCommands, DisconnectOnTheModemStartsTheHangUp) {
    TerminalFixture t("", kNetwork);
    DefCommPort = 1;
    Test_Mode = 0;
    SetWindowText(t.w, "Zentyl:  Home BBS");
    Interp_Menu(t.w, 115, 0);
    EXPECT_EQ(DISCONNECTING, 1);
    // Zero means the hang-up count has just begun; -1, put back below, is the idle value.
    EXPECT_EQ(Hangup_Timer, 0);
    EXPECT_EQ(sent, (std::vector<std::string>{"+++"}));
    EXPECT_EQ(title(t.w), "Zentyl");
    // These globals outlive the test, so the hang-up is called off by hand before other tests run.
    DISCONNECTING = 0;
    Hangup_Timer = -1;
    DefCommPort = -1;
}

TEST_F(MenuCommands, DisconnectOnTheNetwork) {
    TerminalFixture t("", kNetwork);
    // Without a socket (a lookup alone is running): nothing.
    WinSockGetHostByName = 1;
    Sock = INVALID_SOCKET;
    Test_Mode = 0;
    Interp_Menu(t.w, 115, 0);
    EXPECT_EQ(Test_Mode, 0);
    EXPECT_EQ(WinSockGetHostByName, 1);
    WinSockGetHostByName = 0;
    // The checks above need no real socket, but those below call socket() and are skipped where
    // WinSock did not start.
    if (!WinSockStarted) GTEST_SKIP() << "no network interface";
    // A socket: closed as if the host had closed it.
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    // The socket is not connected to anything. A valid handle is enough, because the test inspects
    // the posted close message and does not let the window handle it.
    Sock = s;
    Use_Cmd_Line = 1;
    SetWindowText(t.w, "Zentyl:  somewhere");
    Interp_Menu(t.w, 115, 0);
    LPARAM lp = 0;
    // This also empties the window's queue, so the later check that no close was posted sees just
    // the messages of the second command.
    EXPECT_TRUE(posted(t.w, WM_USER + 3, s, &lp));
    EXPECT_EQ(WSAGETSELECTEVENT(lp), FD_CLOSE);
    EXPECT_EQ(WSAGETSELECTERROR(lp), 0);
    EXPECT_EQ(Test_Mode, 1);
    EXPECT_EQ(Use_Cmd_Line, 0);
    EXPECT_EQ(title(t.w), "Zentyl");
    // A lookup still running with a socket: the lookup is cancelled instead.
    WinSockGetHostByName = 1;
    Interp_Menu(t.w, 115, 0);
    // Test_Mode is already 1 from the first disconnect, and the command must still cancel the
    // lookup.
    EXPECT_EQ(WinSockGetHostByName, 0);
    EXPECT_FALSE(posted(t.w, WM_USER + 3, s));
    closesocket(s);
    Sock = INVALID_SOCKET;
}

TEST_F(MenuCommands, DumpClipboardRefusalsAndAQueuedText) {
    TerminalFixture t("", kNetwork);
    set_clipboard("look\r\n");
    Test_Mode = 1;
    Interp_Menu(t.w, 120, 0);
    // The second refusal comes from port 0: Test_Mode is 0 by now, yet the command gives the same
    // answer as in test mode.
    DefCommPort = 0;
    Test_Mode = 0;
    Interp_Menu(t.w, 120, 0);
    ASSERT_EQ(MessageBoxCount(), 2);
    EXPECT_STREQ(MessageBoxAt(1)->text, "You may not dump in test mode.");
    EXPECT_STREQ(MessageBoxAt(1)->caption, "Zentyl v1.3");
    DefCommPort = -1;
    ClipboardFailOpen(true);
    Interp_Menu(t.w, 120, 0);
    ClipboardFailOpen(false);
    ASSERT_EQ(MessageBoxCount(), 3);
    EXPECT_STREQ(MessageBoxAt(2)->text, "Cannot allocate clipboard.");
    // The failed open must leave nothing queued, although the clipboard still holds text from the
    // start of the test.
    EXPECT_EQ(Dump_Size, 0);
    set_clipboard("");
    Interp_Menu(t.w, 120, 0);
    // With no text on the clipboard there is no buffer and no message box; the count is still 3 at
    // the end.
    EXPECT_EQ(Dump_Buffer, nullptr);
    set_clipboard("look around");
    Interp_Menu(t.w, 120, 0);
    ASSERT_NE(Dump_Buffer, nullptr);
    EXPECT_STREQ(Dump_Buffer, "look around");
    EXPECT_EQ(MessageBoxCount(), 3);
    // The clipboard is closed again.
    EXPECT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
}

TEST_F(MenuCommands, SaveSetupMakesTheFirstSavedFileTheDefault) {
    TerminalFixture t("", "", true);
    ASSERT_STREQ(Config_Name, "");
    std::string first = t.dir + "/first.zty", second = t.dir + "/second.zty";
    // A changed row count serves as a mark: finding 33 in a file proves that the running settings
    // were written to it.
    Size_Y = 33;
    answer_file(first);
    Interp_Menu(t.w, 107, 0);
    EXPECT_STREQ(Config_Name, first.c_str());
    char entry[200];
    GetProfileString("Zentyl", "Default_Config", "", entry, sizeof entry);
    EXPECT_EQ(std::string(entry), first);
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Screen_Size", 0, first.c_str()), 33);
    RECT r;
    GetWindowRect(t.w, &r);
    // The fallback of -5 is there to expose a missing key, which a fallback of 0 could hide.
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Origin_X", -5, first.c_str()), r.left);
    answer_file(second);
    Interp_Menu(t.w, 107, 0);
    // The second save writes its file but leaves the default alone, because a default name already
    // exists.
    EXPECT_STREQ(Config_Name, first.c_str());
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Screen_Size", 0, second.c_str()), 33);
    // Cancelled: nothing.
    Interp_Menu(t.w, 107, 0);
    EXPECT_TRUE(IsWindow(t.w));
    // After a change of connection type the save ends the program.
    Port_Swapped = 1;
    answer_file(second);
    // The same file and command as before; the flag Port_Swapped is what makes this save close the
    // window.
    Interp_Menu(t.w, 107, 0);
    EXPECT_FALSE(IsWindow(t.w));
    Port_Swapped = 0;
}

TEST_F(MenuCommands, ASaveThatCannotBeWrittenSaysSoAndLosesNothing) {
    TerminalFixture t("", "", true);  // no default setup file yet
    std::string file = t.dir + "/kept.zty";
    // The file holds 40 while the running value is 33, so reading 40 afterwards proves that the
    // failed save left the old contents in place.
    std::ofstream(file) << "[Zentyl1]\nScreen_Size=40\n";
    Port_Swapped = 1;  // a save that would end the program
    Size_Y = 33;
    answer_file(file);
    ProfileFailBeforeRename(true);
    Interp_Menu(t.w, 107, 0);
    ProfileFailBeforeRename(false);
    ASSERT_EQ(MessageBoxCount(), 1);
    EXPECT_EQ(std::string(MessageBoxAt(0)->text), "Zentyl could not write the setup file " + file + "; it is left as it was.");
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    EXPECT_TRUE(IsWindow(t.w)) << "the program goes on, so its settings can still be saved";
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Screen_Size", 0, file.c_str()), 40);
    EXPECT_STREQ(Config_Name, "") << "a file that was not written does not become the default";
    Port_Swapped = 0;
}

TEST_F(MenuCommands, DefaultSetupNamesTheFileWithoutTouchingIt) {
    TerminalFixture t("", kNetwork);
    std::string named = t.dir + "/named.zty";
    answer_file(named);
    Interp_Menu(t.w, 108, 0);
    EXPECT_STREQ(Config_Name, named.c_str());
    char entry[200];
    GetProfileString("Zentyl", "Default_Config", "", entry, sizeof entry);
    EXPECT_EQ(std::string(entry), named);
    // Opening a missing file for reading fails, so this shows that the command recorded the name
    // without creating the file.
    EXPECT_FALSE(std::ifstream(named).good());
}

TEST_F(MenuCommands, OpenSetupResizesToTheNewCellAndStartsWithAnEmptyScreen) {
    TerminalFixture t("", kNetwork);
    // Messages left from the window's creation are handled first, so that they do not mix with the
    // effects of the command.
    PumpPendingMessages();
    int old_height = Size_Font_Y;
    IO_String(t.w, "old text");
    std::string other = t.dir + "/big.zty";
    std::ofstream(other) << "[Zentyl1]\nDefault_Port=-1\nFont_Size=14\nScreen_Size=30\nOrigin_X=40\nOrigin_Y=50\n"
                         << "[Dialing_Directory]\nDial_Total=1\nDial_Name_0=far\nDial_Number_0=far.example\n";
    answer_file(other);
    Interp_Menu(t.w, 106, 0);
    PumpPendingMessages();
    EXPECT_GT(Size_Font_Y, old_height);
    EXPECT_EQ(Size_Y, 30);
    EXPECT_EQ(t.row(0), "");
    EXPECT_EQ(Scroll_Bottom, 30);
    RECT cr, wr;
    GetClientRect(t.w, &cr);
    GetWindowRect(t.w, &wr);
    // The client area is the cell size times 30 rows and 80 columns, plus a fixed 3 and 2 pixels.
    // With a cell of 10 by 20 that would be 802 by 603.
    EXPECT_EQ(cr.bottom, 30 * Size_Font_Y + 3);
    EXPECT_EQ(cr.right, 80 * Size_Font_X + 2);
    EXPECT_EQ(wr.left, 40);
    EXPECT_TRUE(IsWindowVisible(t.w));
    EXPECT_EQ(count_dialing_names(), 1);
    // Opening a setup does not make it the default, unlike command 108 or a first save.
    EXPECT_STRNE(Config_Name, other.c_str());
}

TEST_F(MenuCommands, OpenSetupKeepsTheRunningConnectionType) {
    TerminalFixture t("", kNetwork);
    Baud_Rate = 19200;
    std::string serial = t.dir + "/serial.zty";
    std::ofstream(serial) << "[Zentyl1]\nDefault_Port=2\nBaud_Rate=2400\nParity=2\nInit_String=atz\n";
    answer_file(serial);
    Interp_Menu(t.w, 106, 0);
    EXPECT_EQ(DefCommPort, -1);
    EXPECT_EQ(Baud_Rate, 19200);
    EXPECT_EQ(Parity, 0);
    // Settings outside the connection are still taken from the file. Port, baud rate and parity
    // keep their running values, as the checks above show.
    EXPECT_STREQ(Init_String, "atz");
    ASSERT_GE(MessageBoxCount(), 1);
    EXPECT_STREQ(MessageBoxAt(MessageBoxCount() - 1)->text,
                 "The running connection stays as it is; start Zentyl with this setup to use its connection type.");
    EXPECT_STREQ(MessageBoxAt(MessageBoxCount() - 1)->caption, "Zentyl v1.3");
}

TEST_F(MenuCommands, TerminalAndBufferFontsFromTheFontDialog) {
    TerminalFixture t("", kNetwork);
    CommonDialogAnswer a;
    a.ok = true;
    a.font.lfHeight = -21;
    a.font.lfWeight = 700;
    a.font.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(a.font.lfFaceName, "Liberation Mono");
    // The point size is in tenths, so 160 is 16 points. Font_Size must become 16 from this value
    // and not 21 from lfHeight.
    a.pointSize10 = 160;
    CommonDialogsQueueAnswer(a);
    int old_height = Size_Font_Y;
    Interp_Menu(t.w, 104, 0);
    ASSERT_EQ(CommonDialogRequestCount(), 1);
    EXPECT_EQ(CommonDialogRequestAt(0)->kind, CommonDialogRequest::Font);
    EXPECT_EQ(CommonDialogRequestAt(0)->pointSize10, 120);
    // The dialog is offered the current font: 12 points at 96 dots per inch are 12 * 96 / 72 = 16
    // pixels.
    EXPECT_EQ(CommonDialogRequestAt(0)->font.lfHeight, 16);
    EXPECT_EQ(Font_Size, 16);
    EXPECT_EQ(Font_Bold, 700);
    EXPECT_STREQ(Face_Name, "Liberation Mono");
    EXPECT_GT(Size_Font_Y, old_height);
    LOGFONT got;
    ASSERT_TRUE(GetObjectFont(uFont, &got));
    // The underlined font is a separate object and has to be rebuilt with its underline when the
    // face changes.
    EXPECT_EQ(got.lfUnderline, 1);
    a.pointSize10 = 80;
    a.font.lfHeight = -11;
    a.font.lfWeight = 400;
    CommonDialogsQueueAnswer(a);
    int cell = Size_Font_Y;
    Interp_Menu(t.w, 113, 0);
    EXPECT_EQ(Scroll_Font_Size, 8);
    // Command 113 sets the scroll back font alone; the terminal's cell must keep its height.
    EXPECT_EQ(Size_Font_Y, cell);
    EXPECT_GT(Scroll_Size_Font_Y, 0);
    // Cancelled: nothing changes.
    Interp_Menu(t.w, 104, 0);
    EXPECT_EQ(Font_Size, 16);
}

TEST_F(MenuCommands, StatusSpawnHelpAndNumbersThatDoNothing) {
    TerminalFixture t("", kNetwork);
    // Counts are compared with this starting value, so boxes shown while the window was created do
    // not matter.
    int before = MessageBoxCount();
    Sock = INVALID_SOCKET;
    Interp_Menu(t.w, 118, 0);
    ASSERT_EQ(MessageBoxCount(), before + 1);
    EXPECT_STREQ(MessageBoxAt(before)->text, "Winsock is not started.");
    EXPECT_STREQ(MessageBoxAt(before)->caption, "Zentyl v1.3");
    Interp_Menu(t.w, 119, 0);
    ASSERT_EQ(MessageBoxCount(), before + 2);
    EXPECT_STREQ(MessageBoxAt(before + 1)->text, "WinExec failed; error code = 2\nSpawn feature is not finished.");
    EXPECT_STREQ(MessageBoxAt(before + 1)->caption, "Error");
    EXPECT_EQ(MessageBoxAt(before + 1)->type, MB_OK | MB_ICONSTOP);
    // Numbers without a command, including 103 and 112 inside the used range, must be ignored
    // without a box.
    for (WPARAM n : {103, 112, 99, 125, 0xFFFF}) Interp_Menu(t.w, n, 0);
    EXPECT_EQ(MessageBoxCount(), before + 2);
    EXPECT_TRUE(IsWindow(t.w));
    Interp_Menu(t.w, 114, 0);
    // Either outcome passes: the help window appears, or one message box is shown in its place.
    EXPECT_TRUE(HelpWindowShown() || MessageBoxCount() == before + 3);
    WinHelp(t.w, "zentyl.hlp", HELP_QUIT, 0);
    DefCommPort = 2;
    Interp_Menu(t.w, 119, 0);
    EXPECT_STREQ(MessageBoxAt(MessageBoxCount() - 1)->text, "You may only run multiple instances with WinSock");
    // Taking WM_DESTROY off the queue unhandled keeps the window alive for the Exit command below.
    EXPECT_TRUE(posted(t.w, WM_DESTROY, 0));
    DefCommPort = -1;
    Interp_Menu(t.w, 101, 0);
    EXPECT_FALSE(IsWindow(t.w));
}

TEST_F(MenuCommands, DialogCommandsOpenTheirDialogs) {
    TerminalFixture t("", kNetwork);
    struct Case {
        WPARAM command;
        const char* caption;
    } cases[] = {{100, "About"}, {102, "Config"}, {105, "Dialing"}, {116, "Contrast"}, {121, "Font"}, {122, "Comm"}};
    for (const auto& c : cases) {
        bool shown = false;
        // The script runs once the dialog is up and ends it at once; without that the modal call
        // inside Interp_Menu would not return.
        SetNextDialogScript([&](HWND d) {
            shown = d != nullptr;
            EndDialog(d, 0);
        });
        Dial_Started = 1;
        Interp_Menu(t.w, c.command, 0);
        EXPECT_TRUE(shown) << c.caption;
        if (c.command == 105) {
            EXPECT_EQ(Dial_Started, 1);  // cleared before, set again when the dialog filled itself
        }
    }
}

TEST_F(MenuCommands, AChangedConnectionTypeIsSavedAndEndsTheProgram) {
    TerminalFixture t("", "", true);
    std::string file = t.dir + "/chosen.zty";
    SetNextDialogScript([](HWND d) {
        SimulateDlgClick(d, 309);  // Win Sock
        SimulateDlgClick(d, 1);
    });
    // The first run's "Config", posted by the window's creation.
    t.pump([] { return Port_Swapped == 1; }, 2000);
    EXPECT_EQ(Port_Swapped, 1);
    // The save that it asks for is cancelled: the program goes on as changed.
    t.pump([] { return PendingMessageCount() == 0; }, 500);
    EXPECT_TRUE(IsWindow(t.w));
    EXPECT_EQ(DefCommPort, -1);
    EXPECT_EQ(Port_Swapped, 1);
    // The next Save Setup saves and ends it.
    answer_file(file);
    Interp_Menu(t.w, 107, 0);
    EXPECT_FALSE(IsWindow(t.w));
    // The fallback 0 differs from the expected -1, so a missing key cannot pass for a saved
    // network choice.
    EXPECT_EQ(GetPrivateProfileInt("Zentyl1", "Default_Port", 0, file.c_str()), -1);
    EXPECT_STREQ(Config_Name, file.c_str());
    Port_Swapped = 0;
}

TEST_F(MenuCommands, OpenSetupOfAnotherPortOrTheNetworkKeepsTheRunningOne) {
    TerminalFixture t("", "", true);  // a first run: no connection type yet
    // The first run opens "Config" by itself. It has to be dealt with here, or it would come up in
    // the middle of the cases.
    SetNextDialogScript([](HWND d) { SimulateDlgClick(d, 1); });  // its "Config" left as it is
    PumpPendingMessages();
    // A port of 0 on either side means no connection type, so the file's value is taken silently:
    // 0 with -1 gives -1, and -1 with 0 gives 0. Two different real types, such as 1 and 2, keep
    // the running 1 and show the message; 2 with 2 has nothing to report.
    struct Case {
        int running;
        int in_file;
        int kept;
        bool message;
    } cases[] = {{0, -1, -1, false}, {-1, 0, 0, false}, {1, 2, 1, true}, {3, -1, 3, true}, {2, 2, 2, false}};
    std::string file = t.dir + "/kind.zty";
    for (const auto& c : cases) {
        DefCommPort = static_cast<std::int16_t>(c.running);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the command reads it.
        std::ofstream(file) << "[Zentyl1]\nDefault_Port=" << c.in_file << "\n";
        int before = MessageBoxCount();
        answer_file(file);
        Interp_Menu(t.w, 106, 0);
        EXPECT_EQ(DefCommPort, c.kept) << c.running << " " << c.in_file;
        EXPECT_EQ(MessageBoxCount() > before, c.message) << c.running << " " << c.in_file;
    }
    DefCommPort = -1;
}
