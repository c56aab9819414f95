// A terminal window for the engine's tests: the screen model in its start
// state, a window whose paint message runs the painter, the terminal font and
// a network connection whose answers collect in the send queue.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <string>

#include "app/startup.h"
#include "app/termwndproc.h"
#include "config/settings_dialogs.h"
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
#include "terminal/screen_model.h"
#include "terminal/vtzl.h"

namespace engine_test {

// Gives an engine test a freshly reset terminal model, a window to paint in and the fonts that the
// painter needs. SetUp resets the program's globals first, then measures the character cell,
// creates the window and lets the first paints finish before the test body runs. A test pushes
// bytes through feed into IO_Stream and reads the outcome from the screen array, the window's
// image or the send queue. Because this state is global, TearDown releases the objects that SetUp
// made, so that the next test can build its own.
inline int paint_count = 0;

// The count rises before the painter runs, so a test can tell how many paint messages its input
// caused. The colours are set again on every paint, ahead of Paint_Screen.
inline LRESULT TESTTERMPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        ++paint_count;
        reset_colors();
        Paint_Screen(hWnd);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

constexpr DWORD TERMINAL_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_BORDER;

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        // A window class is registered once per process while SetUp runs for each test, so the
        // flag is static. It takes the result of RegisterClass, so a failed registration is tried
        // again by the next test.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc;
            wc.lpfnWndProc = TESTTERMPROC;
            wc.lpszClassName = "EngineTest";
            registered = RegisterClass(&wc);
        }
        reset_state();
        LOGFONT lf;
        // A negative height asks for 16 units of character height; a positive one would mean the
        // height of the whole cell.
        lf.lfHeight = -16;
        lf.lfPitchAndFamily = FIXED_PITCH;
        std::strcpy(lf.lfFaceName, "Courier New");
        hFont = CreateFontIndirect(&lf);
        lf.lfUnderline = 1;
        uFont = CreateFontIndirect(&lf);
        HDC dc = CreateCompatibleDC(nullptr);
        // The font has to be in the device context before the cell is computed, because text is
        // measured with the font selected there.
        SelectObject(dc, hFont);
        Adjust_Font_X = Adjust_Font_Y = 0;
        compute_cell_size(dc);  // the program's own cell rule
        DeleteDC(dc);
        Main_hWnd = CreateWindow("EngineTest", "Zentyl", TERMINAL_STYLE, 0, 0, 300, 200, nullptr, nullptr, 0, nullptr);
        ShowWindow(Main_hWnd, SW_SHOW);
        reset_colors();
        clear_current_screen();
        Repaint_Screen(Main_hWnd);
        Repaint_Screen(Main_hWnd);
        PumpPendingMessages();
        // Set to zero after the pending messages have run, so paints caused by the setup are not
        // counted in the test.
        paint_count = 0;
    }

    void TearDown() override {
        remove_font_cache();
        remove_character_map();
        DestroyWindow(Main_hWnd);
        Main_hWnd = nullptr;
        DeleteObject(hFont);
        DeleteObject(uFont);
        hFont = uFont = nullptr;
        for (auto& b : hBrush) {
            if (b) DeleteObject(b);
            // Cleared after deletion so that a later pass over the array does not delete the same
            // brush twice.
            b = nullptr;
        }
        free_scroll_store();
        stop_line_mode();
    }

    static void reset_state() {
        Size_Y = 25;
        Current_Pos_X = Current_Pos_Y = 0;
        Current_Pos_Color = 7;
        Current_Pos_Status = 0;
        Current_At_80 = 0;
        // The scroll region counts rows from 1, so 1 to 25 covers all of Size_Y, whereas the
        // cursor position counts from 0.
        Scroll_Top = 1;
        Scroll_Bottom = 25;
        AutoWrap = 1;
        AutoCR = AutoInsert = 0;
        ANSICursorKeys = 1;
        cursor_bold = cursor_reverse = 0;
        Saved_X = Saved_Y = Saved_Color = 0;
        Clear_Color_Old = 1;
        Contrast_Value = 50;
        Color_Fore_R = Color_Fore_G = Color_Fore_B = -1;
        Color_Back_R = Color_Back_G = Color_Back_B = -1;
        Requested_Scroll_Top = Requested_Scroll_Bottom = Requested_Scroll_Amount = 0;
        Max_Scroll_Lines = 5;
        Current_Recorded_Lines = 0;
        Inside_ESC = 0;
        ESC_Code[0] = 0;
        // The write pointer must go back to the start of ESC_Code together with the emptied text,
        // or the next sequence would continue behind the old one.
        ESC_CodeP = ESC_Code;
        telnet_count = 0;
        IAC_Send = 0;
        Local_Echo = 0;
        WINSOCK_DEBUG = 0;
        Test_Mode = 0;
        DefCommPort = -1;
        Port_Swapped = 0;
        Winsock_Output_Length = 0;
        Winsock_Output[0] = 0;
        WM_PAINTED = 0;
        Process_Size = 0;
        Minimized_Main = 0;
        Fast_Text_Mode = 0;
        Boarder_On = 0;
        Cursor_State = 0;
        Cursor_iTimer = 0;
        Font_Cache_Size = 0;
        Alias_ON = 0;
        Cache_Hit = Cache_Miss = 0;
        Inside_VTZL = 0;
        Display_Count = -1;
        stop_line_mode();
        VTZL_Mode = 1;
        VTZL_last_char = 32;
        VTZL_Count = 0;
        create_scroll_store();
    }

    static void feed(const std::string& bytes) {
        // Going through unsigned char hands bytes from 0x80 up to IO_Stream as 128 to 255 and not
        // as negative numbers.
        for (unsigned char c : bytes) IO_Stream(Main_hWnd, c);
    }

    // What was queued for the host since the last call.
    static std::string sent() {
        // Built from the stored length and not from a terminator, so zero bytes in telnet answers
        // are kept.
        std::string s(Winsock_Output, static_cast<std::size_t>(Winsock_Output_Length));
        Winsock_Output_Length = 0;
        Winsock_Output[0] = 0;
        return s;
    }

    static std::string row_text(int row, int from = 0, int to = 79) {
        // Both ends are included: the defaults 0 and 79 give 80 characters, and 3 to 5 gives
        // three.
        return std::string(reinterpret_cast<const char*>(&current_char[row][from]), static_cast<std::size_t>(to - from + 1));
    }

    // The row's text without trailing blanks.
    static std::string row_trimmed(int row) {
        std::string s = row_text(row);
        // On an all-blank row the search returns npos, and adding 1 wraps it to 0, so the whole
        // text is erased and the result is empty.
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    // The mask drops the alpha byte, so the value can be compared directly with entry().
    static QRgb pixel(int x, int y) { return WindowImage(Main_hWnd)->pixel(x, y) & 0xFFFFFF; }
    static QRgb entry(int i) {
        COLORREF c = Color_Ref[i];
        // COLORREF keeps red in the low byte and QRgb keeps it in bits 16 to 23, so the channels
        // are swapped: 0x0000FF becomes 0xFF0000.
        return static_cast<QRgb>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    }
};

}  // namespace engine_test
