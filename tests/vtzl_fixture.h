// A terminal window for the compact-protocol, map-window and serial tests:
// the screen model in its start state, a window whose paint message runs the
// painter, the "Display" class registered, and a network connection whose
// answers collect in the send queue.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/startup.h"
#include "input/line_editor.h"
#include "link/send.h"
#include "link/telnet.h"
#include "platform/gdi.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "render/cursor.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "terminal/interpreter.h"
#include "terminal/map_window.h"
#include "terminal/screen_model.h"
#include "terminal/vtzl.h"

namespace vtzl_test {

// Builds a terminal around each test and takes it down again, working on the program's own global
// variables, not on members. SetUp resets those globals, then makes fonts and the main window,
// then clears the screen. A test pushes host bytes through feed, and reads the outcome as screen
// text with row_trimmed or as queued answers with sent.
inline LRESULT VTZLTESTTERMPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        Paint_Screen(hWnd);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

class TerminalWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Static because the test framework makes a new fixture object for each test, while a
        // window class stays registered for the whole process.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = VTZLTESTTERMPROC;
            wc.lpszClassName = "VtzlTestTerminal";
            RegisterClass(&wc);
            WNDCLASS dc;
            dc.lpfnWndProc = DISPLAYPROC;
            dc.lpszClassName = "Display";
            RegisterClass(&dc);
            registered = true;
        }
        // Comes before the window exists, since a paint message would read these globals.
        reset_state();
        LOGFONT lf;
        lf.lfHeight = -16;
        lf.lfPitchAndFamily = FIXED_PITCH;
        std::strcpy(lf.lfFaceName, "Courier New");
        hFont = CreateFontIndirect(&lf);
        // The same description is reused, so the two fonts differ only in the underline.
        lf.lfUnderline = 1;
        uFont = CreateFontIndirect(&lf);
        Size_Font_X = 10;
        Size_Font_Y = 18;
        Main_hWnd = CreateWindow("VtzlTestTerminal", "Zentyl", WS_OVERLAPPED | WS_CAPTION | WS_BORDER, 0, 0, 300, 200,
                                 nullptr, nullptr, 0, nullptr);
        ShowWindow(Main_hWnd, SW_SHOW);
        reset_colors();
        clear_current_screen();
        PumpPendingMessages();
    }

    void TearDown() override {
        if (Display_Active && Display_hWnd) DestroyWindow(Display_hWnd);
        DestroyWindow(Main_hWnd);
        Main_hWnd = nullptr;
        // Delivers what the destroyed windows left queued while the fonts and brushes still exist.
        PumpPendingMessages();
        DeleteObject(hFont);
        DeleteObject(uFont);
        hFont = uFont = nullptr;
        // By reference, so that the global handle itself is nulled and the next test finds no
        // deleted brush.
        for (auto& b : hBrush) {
            if (b) DeleteObject(b);
            b = nullptr;
        }
        free_scroll_store();
        if (Line_Mode) stop_line_mode();
        Line_Mode = 0;
    }

    static void reset_state() {
        Size_Y = 25;
        Current_Pos_X = Current_Pos_Y = 0;
        Current_Pos_Color = 7;
        Current_Pos_Status = 0;
        Current_At_80 = 0;
        Scroll_Top = 1;
        Scroll_Bottom = 25;
        AutoWrap = 1;
        AutoCR = AutoInsert = 0;
        Clear_Color_Old = 1;
        Contrast_Value = 50;
        Color_Fore_R = Color_Fore_G = Color_Fore_B = -1;
        Color_Back_R = Color_Back_G = Color_Back_B = -1;
        Inside_ESC = 0;
        // Text and write pointer go back together, so a sequence cut off in one test can't run on
        // into the next.
        ESC_Code[0] = 0;
        ESC_CodeP = ESC_Code;
        telnet_count = 0;
        IAC_Send = 0;
        Test_Mode = 0;
        DefCommPort = -1;
        Port_Swapped = 0;
        Winsock_Output_Length = 0;
        Winsock_Output[0] = 0;
        Fast_Text_Mode = 0;
        Font_Cache_Size = 0;
        Line_Mode = 0;
        VTZL_Reset();
        Display_Buffer_Reset();
        Display_Pos_X = 2;
        Display_Pos_Y = 2;
        Display_Size_X = 100;
        Display_Size_Y = 100;
        create_scroll_store();
    }

    static void feed(const std::string& bytes) {
        // Unsigned keeps high bytes positive: 200 arrives as 200, not -56.
        for (unsigned char c : bytes) IO_Stream(Main_hWnd, c);
    }

    // What was queued for the host since the last call.
    static std::string sent() {
        // Built from the length, so zero bytes in an answer are kept.
        std::string s(Winsock_Output, static_cast<std::size_t>(Winsock_Output_Length));
        Winsock_Output_Length = 0;
        Winsock_Output[0] = 0;
        return s;
    }

    // The row's text without trailing blanks.
    static std::string row_trimmed(int row) {
        std::string s(reinterpret_cast<const char*>(current_char[row]), SCREEN_COLUMNS);
        // For "ab  " the last non-blank is at 1, so erasing starts at 2. On a blank row npos + 1
        // wraps to 0 and the result is empty.
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

}  // namespace vtzl_test
