// The terminal window: creation order effects, resizing, maximize, the word
// pick, the right click, the cursor blink and the automatic connection tick.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/termwndproc.h"
#include "config/settings.h"
#include "link/network.h"
#include "link/send.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "render/cursor.h"
#include "render/paint.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"
#include "tests/app/terminal_fixture.h"

namespace {

std::string title(HWND w) {
    char buf[100];
    GetWindowText(w, buf, sizeof buf);
    return buf;
}

// Takes the posted messages off the queue, handing back whether a
// WM_COMMAND with `command` was among them (the others are handled).
bool commandWasPosted(WPARAM command) {
    bool seen = false;
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_COMMAND && msg.wParam == command)
            seen = true;
        else if (msg.message != WM_QUIT)
            DispatchMessage(&msg);
    }
    return seen;
}

TEST(MainWindow, AFirstRunComesUpTitledInTestModeAndAsksForTheConfigDialog) {
    TerminalFixture t("", "", true);
    ASSERT_TRUE(t.w);
    EXPECT_EQ(title(t.w), "Zentyl");
    EXPECT_EQ(Test_Mode, 1);
    EXPECT_EQ(DefCommPort, 0);
    EXPECT_TRUE(commandWasPosted(102));
    EXPECT_EQ(Size_Y, 25);
    // Fitted to 80 x 25 cells of 10 x 18 and the frame.
    RECT cr;
    GetClientRect(t.w, &cr);
    EXPECT_EQ(cr.right, 80 * Size_Font_X + 2);
    EXPECT_EQ(cr.bottom, 25 * Size_Font_Y + 3);
    EXPECT_EQ(Process_Size, 1);
}

TEST(MainWindow, ALaterCopyIsNumberedInItsTitle) {
    TerminalFixture t("", "Default_Port=-1\n");
    SetUpData.instance_num = 3;
    set_idle_title(t.w);
    EXPECT_EQ(title(t.w), "Zentyl 3");
    SetUpData.instance_num = 1;
}

TEST(MainWindow, ResizingByOneRowDoesNothingAndByTwoClearsToTheNewRowCount) {
    TerminalFixture t("", "Default_Port=-1\nBoarder_On=1\n");
    ASSERT_EQ(Size_Y, 25);
    ASSERT_EQ(Process_Size, 1);
    IO_String(t.w, "some text");
    int h = Size_Font_Y;
    int w = 80 * Size_Font_X + 2;
    // 24 rows of 25: nothing.
    SendMessage(t.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, 24 * h + 1));
    EXPECT_EQ(Requested_Size_Y, 0);
    // 23 rows: requested, carried out at the next tick; the screen is cleared.
    SendMessage(t.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, 23 * h + 1));
    EXPECT_EQ(Requested_Size_Y, 23);
    EXPECT_EQ(Process_Size, 0);
    t.tick();
    EXPECT_EQ(Size_Y, 23);
    EXPECT_EQ(Scroll_Bottom, 23);
    EXPECT_EQ(t.row(0), "");
    RECT cr;
    GetClientRect(t.w, &cr);
    EXPECT_EQ(cr.bottom, 23 * h + 3);
}

TEST(MainWindow, AWidthChangeOfMoreThanTwoCellsPicksAFontSizeInProportion) {
    TerminalFixture t("", "Default_Port=-1\nBoarder_On=1\n");
    ASSERT_EQ(Process_Size, 1);
    int g = 80 * Size_Font_X;
    // Twice as wide: 12 points become 24, the most there is.
    SendMessage(t.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(2 * g + 2, 25 * Size_Font_Y + 1));
    EXPECT_EQ(Requested_Size_X, 24);
    Process_Size = 1;
    Requested_Size_X = 0;
    // Two cells narrower: nothing.
    SendMessage(t.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(g - 2 * Size_Font_X + 2, 25 * Size_Font_Y + 1));
    EXPECT_EQ(Requested_Size_X, 0);
    // Very narrow: at least 4 points.
    SendMessage(t.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40, 25 * Size_Font_Y + 1));
    EXPECT_EQ(Requested_Size_X, 4);
    t.tick();
    EXPECT_EQ(Font_Size, 4);
    EXPECT_GE(Size_Y, 10);
    EXPECT_LE(Size_Y, 80);
}

TEST(MainWindow, MinimizedWindowsAreNotResizedOrPainted) {
    TerminalFixture t("", "Default_Port=-1\n");
    SendMessage(t.w, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(Minimized_Main, 1);
    SendMessage(t.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(802, 453));
    EXPECT_EQ(Minimized_Main, 0);
}

TEST(MainWindow, MaximizeSetsTheMostRowsTheScreenHoldsWithoutClearing) {
    TerminalFixture t("", "Default_Port=-1\n");
    IO_String(t.w, "keep me");
    Scroll_Top = 3;
    Scroll_Bottom = 10;
    SimulateMaximizeButton(t.w);
    int dx, dy;
    RECT wr, cr;
    GetWindowRect(t.w, &wr);
    GetClientRect(t.w, &cr);
    dx = (wr.right - wr.left) - cr.right;
    dy = (wr.bottom - wr.top) - cr.bottom;
    (void)dx;
    int screen = GetSystemMetrics(SM_CYSCREEN);
    int expected = 80 * Size_Font_Y + dy + 3 <= screen ? 80 : (screen - dy - 3) / Size_Font_Y;
    EXPECT_EQ(Size_Y, expected);
    EXPECT_EQ(t.row(0), "keep me");
    if (expected < 80) {
        EXPECT_EQ(Scroll_Bottom, Size_Y);  // a custom region is reset to the full height
    } else {
        EXPECT_EQ(Scroll_Bottom, 10);
    }
    EXPECT_FALSE(IsIconic(t.w));
}

TEST(MainWindow, TheWordPickInTestModeShowsWhatItWouldSend) {
    TerminalFixture t("", "Default_Port=-1\n");
    ASSERT_EQ(Test_Mode, 1);
    std::memcpy(current_char[5], "Hello, world", 12);
    struct Case {
        int column;
        const char* shown;
    } cases[] = {
        {0, "Picked ' Hello '"},  // any letter of the word picks all of it
        {4, "Picked ' Hello '"},
        {5, "Picked '  '"},       // the comma: the word right after it, which is none
        {7, "Picked ' world '"},
        {30, "Picked '  '"},
    };
    for (const Case& c : cases) {
        last_output_char = 'x';
        clear_current_screen();
        std::memcpy(current_char[5], "Hello, world", 12);
        Current_Pos_X = 0;
        Current_Pos_Y = 0;
        SendMessage(t.w, WM_LBUTTONDOWN, 0, MAKELPARAM(c.column * Size_Font_X + 1, 5 * Size_Font_Y + 2));
        EXPECT_EQ(t.row(0), c.shown) << c.column;
    }
    // After a blank was sent last, no separating blank.
    clear_current_screen();
    std::memcpy(current_char[5], "Hello, world", 12);
    Current_Pos_X = Current_Pos_Y = 0;
    last_output_char = ' ';
    SendMessage(t.w, WM_LBUTTONDOWN, 0, MAKELPARAM(1, 5 * Size_Font_Y + 2));
    EXPECT_EQ(t.row(0), "Picked 'Hello '");
    // Below the grid: nothing.
    clear_current_screen();
    SendMessage(t.w, WM_LBUTTONDOWN, 0, MAKELPARAM(1, Size_Y * Size_Font_Y + 1));
    EXPECT_EQ(t.row(0), "");
}

TEST(MainWindow, ARightClickSendsOneLineFeedExceptInTestMode) {
    TerminalFixture t("", "Default_Port=-1\n");
    ASSERT_EQ(Test_Mode, 1);
    SendMessage(t.w, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(t.row(0), "");
    Test_Mode = 0;
    Winsock_Output_Length = 0;
    SendMessage(t.w, WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(Winsock_Output_Length, 1);
    EXPECT_EQ(Winsock_Output[0], '\n');
    Winsock_Output_Length = 0;
    Test_Mode = 1;
}

TEST(MainWindow, TheCursorBlinksEverySixthQuietTick) {
    TerminalFixture t("", "Default_Port=-1\n");
    Auto_Timer = -1;
    Cursor_Off(t.w);
    ASSERT_EQ(Cursor_State, 0);
    t.tick(5);
    EXPECT_EQ(Cursor_State, 0);
    t.tick();
    EXPECT_EQ(Cursor_State, 1);
    t.tick(6);
    EXPECT_EQ(Cursor_State, 0);
    // A received byte hides it and sets the counter so it comes back at the next tick.
    t.tick(6);
    ASSERT_EQ(Cursor_State, 1);
    IO_Stream(t.w, 'x');
    EXPECT_EQ(Cursor_State, 0);
    t.tick();
    EXPECT_EQ(Cursor_State, 1);
}

TEST(MainWindow, TheAutomaticConnectionRunsAtTheFirstTickAfterRegistration) {
    TerminalFixture t("", "Default_Port=-1\n");
    EXPECT_EQ(WinSockStarted, 1);
    EXPECT_EQ(Auto_Timer, 30);
    t.tick();
    EXPECT_EQ(Auto_Timer, -1);
    EXPECT_EQ(Test_Mode, 1);  // nothing to connect to
}

TEST(MainWindow, DestructionPostsTheQuitMessage) {
    TerminalFixture t("", "Default_Port=-1\n");
    DestroyWindow(t.w);
    EXPECT_TRUE(t.ended());
    EXPECT_EQ(Command_Line_String, nullptr);
}

}  // namespace

namespace {

// The pixels left by painting as text arrives (deferred scrolls, drawing
// that scrolls away before it is shown) are those of painting the final
// screen from scratch.
TEST(MainWindow, IncrementalPaintingEndsWithThePixelsOfAFullRepaint) {
    struct Mode {
        int fastText, cache;
    };
    // Glyph bitmaps without and with a cache (whose slots are rewritten while
    // copies of them still wait for the frame), and text output.
    for (const Mode m : {Mode{0, 0}, Mode{0, 2}, Mode{1, 0}}) {
        const int fastText = m.fastText;
        TerminalFixture t("", "Default_Port=-1\nFast_Text_Mode=" + std::to_string(m.fastText) +
                                  "\nFont_Cache_Size=" + std::to_string(m.cache) + "\n");
        std::string stream = "\x1b[2J\x1b[H\x1b" "7\x1b[1;1H\x1b[0;37;44m status line \x1b[0m\x1b" "8\x1b[2;25r\x1b[25;1H";
        for (int i = 0; i < 400; ++i) {
            if (i % 3 == 0) stream += "\x1b[1;3" + std::to_string(i % 8) + "m";
            stream += "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 60), 'x');
            if (i % 3 == 0) stream += "\x1b[0m";
            stream += "\r\n";
            if (i % 50 == 25) stream += "\x1b[5;10r\x1b[10;1Hregion\r\n\r\n\x1b[2;25r\x1b[25;1H";
        }
        for (size_t at = 0; at < stream.size(); at += 700) {
            for (size_t i = at; i < std::min(stream.size(), at + 700); ++i)
                IO_Stream(t.w, static_cast<unsigned char>(stream[i]));
            PumpPendingMessages();
        }
        QImage incremental = WindowImage(t.w)->copy();
        InvalidateRect(t.w, nullptr, FALSE);
        Paint_Screen(t.w);
        const QImage* full = WindowImage(t.w);
        ASSERT_EQ(incremental.size(), full->size());
        int differing = 0;
        for (int y = 0; y < full->height(); ++y)
            for (int x = 0; x < full->width(); ++x) differing += incremental.pixel(x, y) != full->pixel(x, y);
        EXPECT_EQ(differing, 0) << "fast text " << fastText << ", cache " << m.cache;
    }
}

}  // namespace
