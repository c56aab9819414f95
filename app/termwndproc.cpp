// The terminal window procedure.
#include "app/termwndproc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/menu_commands.h"
#include "app/terminal_parts.h"
#include "config/dialing.h"
#include "config/settings.h"
#include "config/settings_dialogs.h"
#include "config/setup_file.h"
#include "input/dump.h"
#include "input/keyboard.h"
#include "link/serial.h"
#include "link/serial_settings.h"
#include "terminal/map_window.h"
#include "app/startup.h"
#include "input/line_editor.h"
#include "input/reactive.h"
#include "link/network.h"
#include "link/send.h"
#include "link/telnet.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "render/cursor.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"
#include "terminal/vtzl.h"

std::int16_t Auto_Timer = 0;
std::int16_t timer_proxy = 0;
std::int16_t Requested_Size_X = 0;
std::int16_t Requested_Size_Y = 0;
std::int16_t CTL3D_Controls = 0;

namespace {

constexpr int LINE_MODE_MENU_ITEM = 123;

void resetScreen(HWND hWnd) {
    InvalidateRect(hWnd, nullptr, FALSE);
    clear_current_screen();
    Current_Pos_X = 0;
    Current_Pos_Y = 0;
    Current_Pos_Color = 7;
    Current_Pos_Status = 0;
    reset_scroll_region();
    Paint_Screen(hWnd);
}

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

LRESULT onCreate(HWND hWnd) {
    // 1. Shared state.
    Process_Size = 0;
    Port_Swapped = 0;
    Requested_Size_X = Requested_Size_Y = 0;
    Main_hWnd = hWnd;
    WM_PAINTED = 0;
    timer_proxy = 0;
    IAC_Send = 0;
    Comm_Port_Switched = 0;
    Clear_Color_Old = 1;
    Sock = 0xFFFF;
    Request_Font_Adjust_X = Request_Font_Adjust_Y = -999;
    Current_Recorded_Lines = 0;
    Fast_Text_Mode = 0;
    Auto_Timer = 0;
    Hangup_Timer = -1;
    Minimized_Main = 0;
    Display_Count = -1;
    Display_Active = 0;
    Contrast_Value = 50;
    telnet_count = 0;
    Winsock_Output[0] = 0;
    Winsock_Output_Length = 0;
    Dial_Started = 0;
    // 2. Buffers: the scroll-back store and the map picture.
    if (!allocate_terminal_buffers()) {
        MessageBox(nullptr, "Zentyl cannot start: not enough memory.", "Error", MB_OK | MB_ICONSTOP);
        return -1;
    }
    // 3.
    buffer_x = buffer_y = 0;
    Requested_Scroll_Top = Requested_Scroll_Bottom = Requested_Scroll_Amount = 0;
    buffer_start_y = buffer_full = 0;
    Test_Mode = 0;
    WinSockGetHostByName = 0;
    Winsock_Send_Full = 0;
    Keyboard_Mode = 0;
    Flasher_Mode = 0;
    // 4.-5.
    HDC hDC = GetDC(hWnd);
    add_keypad_redefines();
    // 6.
    CheckMenuItem(GetMenu(hWnd), LINE_MODE_MENU_ITEM, MF_BYCOMMAND | MF_UNCHECKED);
    Use_Cmd_Line = 0;
    // 7.
    read_default_config_name();
    load_configuration(hDC, Config_Name);
    // 8. Only network copies may run side by side.
    if (Prev_hInst != 0 && DefCommPort > 0) {
        MessageBox(hWnd, "You may only run multiple instances with WinSock", "Error", MB_OK);
        ReleaseDC(hWnd, hDC);
        PostMessage(hWnd, WM_DESTROY, 0, 0);
        return 0;
    }
    // 9. The 3-D controls library has no counterpart here.
    CTL3D_Controls = 0;
    // 10. First run: open the "Config" dialog once the window is up.
    if (DefCommPort == 0) PostMessage(hWnd, WM_COMMAND, 102, 0);
    // 11.-12.
    HGDIOBJ old = SelectObject(hDC, hFont);
    compute_cell_size(hDC);
    int n = SetUpData.instance_num;
    MoveWindow(hWnd, (n - 1) * Size_Font_X + Origin.x, (n - 1) * Size_Font_Y + Origin.y, 0, 0, FALSE);
    SelectObject(hDC, old);
    ReleaseDC(hWnd, hDC);
    // 13.
    add_to_outstring_buffer(255);
    // 14.
    Local_Echo = 0;
    Current_Pos_X = 0;
    Current_Pos_Y = 0;
    Current_Pos_Color = 7;
    Current_Pos_Status = 0;
    Scroll_Top = 1;
    Scroll_Bottom = Size_Y;
    Cursor_State = 0;
    Cursor_iTimer = 0;
    // 15.
    SetTimer(hWnd, TERMINAL_TIMER, 50, nullptr);
    // 16.
    Dump_Reset();
    WinSockStarted = 0;
    // 17. Twice: the first paint fits the window to the grid, the second finds it fitted.
    reset_colors();
    clear_current_screen();
    for (int i = 0; i < 2; ++i) {
        InvalidateRect(hWnd, nullptr, TRUE);
        Paint_Screen(hWnd);
    }
    // 18.
    if (DefCommPort > 0) {
        Open_Comm_Link(hWnd);
    } else {
        WinSock_Register(hWnd);
    }
    // 19.
    set_idle_title(hWnd);
    // 20. The glyph cache.
    font_map_list = nullptr;
    Char_Bitmap = nullptr;
    if (Font_Cache_Size < 0) Font_Cache_Size = 0;
    if (Font_Cache_Size > 10) Font_Cache_Size = 10;
    if (!Fast_Text_Mode) {
        create_font_cache(Font_Cache_Size);
        setup_character_map(hFont);
    }
    return 0;
}

void onDestroy(HWND hWnd) {
    HDC hDC = GetDC(hWnd);
    delete[] Command_Line_String;
    Command_Line_String = nullptr;
    if (!Fast_Text_Mode) {
        remove_character_map();
        remove_font_cache();
    }
    for (auto& b : hBrush) {
        if (b) DeleteObject(b);
        b = nullptr;
    }
    delete_terminal_fonts(hDC);
    ReleaseDC(hWnd, hDC);
    free_terminal_buffers();
    KillTimer(hWnd, TERMINAL_TIMER);
    delete_display_bitmap();
    if (WinSockStarted) WinSock_Unregister();
    free_terminal_lists();
    if (DefCommPort > 0) Close_Comm_Link();
    PostQuitMessage(0);
}

void onSize(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    (void)hWnd;
    if (wParam == SIZE_MINIMIZED) {
        Minimized_Main = 1;
        return;
    }
    Minimized_Main = 0;
    if (wParam != SIZE_RESTORED || Size_Font_Y <= 3 || !Process_Size) return;
    int w = LOWORD(static_cast<DWORD>(lParam)) - 2;
    int h = HIWORD(static_cast<DWORD>(lParam)) - 1;
    int rows = (Size_Font_Y / 2 + h) / Size_Font_Y;
    if (rows < 5) return;
    int g = 80 * Size_Font_X;
    if (std::abs(w - g) > 2 * Size_Font_X) {
        long x = static_cast<long>(Font_Size) * w / g;
        if (x < 4) x = 4;
        if (x > 24) x = 24;
        Requested_Size_X = static_cast<std::int16_t>(x);
        Process_Size = 0;
    }
    if (rows < 10) rows = 10;
    if (rows > 80) rows = 80;
    if (std::abs(rows - Size_Y) > 1 && rows != Requested_Size_Y) {
        Requested_Size_Y = static_cast<std::int16_t>(rows);
        Process_Size = 0;
    }
}

void applyFontAdjustment(HWND hWnd) {
    remove_character_map();
    remove_font_cache();
    if (Request_Font_Adjust_X != -999) {
        Size_Font_X = static_cast<std::int16_t>(Size_Font_X + Request_Font_Adjust_X - Adjust_Font_X);
        Adjust_Font_X = Request_Font_Adjust_X;
        Request_Font_Adjust_X = -999;
    }
    if (Request_Font_Adjust_Y != -999) {
        Size_Font_Y = static_cast<std::int16_t>(Size_Font_Y + Request_Font_Adjust_Y - Adjust_Font_Y);
        Adjust_Font_Y = Request_Font_Adjust_Y;
        Request_Font_Adjust_Y = -999;
    }
    setup_character_map(hFont);
    create_font_cache(Font_Cache_Size);
    InvalidateRect(hWnd, nullptr, FALSE);
    Paint_Screen(hWnd);
}

void applySizeRequest(HWND hWnd) {
    if (Requested_Size_X > 0) {
        int target = (Requested_Size_Y > 0 ? Requested_Size_Y : Size_Y) * Size_Font_Y;
        Font_Size = Requested_Size_X;
        HDC hDC = GetDC(hWnd);
        recreate_terminal_font(hDC, MulDiv(Font_Size, GetDeviceCaps(hDC, LOGPIXELSY), 64));
        HGDIOBJ old = SelectObject(hDC, hFont);
        compute_cell_size(hDC);
        SelectObject(hDC, old);
        ReleaseDC(hWnd, hDC);
        int rows = (Size_Font_Y / 2 + target) / Size_Font_Y;
        // At least 10 rows and at most the 80 the grids hold.
        if (rows > 80) rows = 80;
        if (rows < 10) rows = 10;
        Size_Y = static_cast<std::int16_t>(rows);
        remove_character_map();
        setup_character_map(hFont);
        remove_font_cache();
        create_font_cache(Font_Cache_Size);
        Requested_Size_X = 0;
        Requested_Size_Y = 0;
        resetScreen(hWnd);
    } else if (Requested_Size_Y > 0 && Requested_Size_Y != Size_Y) {
        Size_Y = Requested_Size_Y;
        Requested_Size_Y = 0;
        resetScreen(hWnd);
    }
}

void onTimer(HWND hWnd, WPARAM id) {
    if (id == TERMINAL_TIMER) {
        // 1.-2. Deferred font and size changes.
        if (Request_Font_Adjust_X != -999 || Request_Font_Adjust_Y != -999) applyFontAdjustment(hWnd);
        applySizeRequest(hWnd);
        // 3. Clipboard dump.
        if (Dump_Flag && !is_send_wait() && DefCommPort != 0) Dump_Send_Step(hWnd);
        // 4. Serial input.
        int n = 0;
        if (DefCommPort > 0 && Port_Swapped == 0) n = Poll_Comm(hWnd);
        // 5. Cursor blink.
        if (n != 0) {
            Cursor_Off(hWnd);
            Cursor_iTimer = 4;
        } else if (++Cursor_iTimer > 5) {
            Cursor_Toggle(hWnd);
            Cursor_iTimer = 0;
        }
        // 6. Automatic connection or dial, once.
        if (Auto_Timer >= 0 && Port_Swapped == 0) {
            if (++Auto_Timer > 30) {
                Auto_Timer = -1;
                if (DefCommPort > 0)
                    Auto_Dial(hWnd, SetUpData.instance_num);
                else if (DefCommPort < 0)
                    WinSock_Auto_Connect(hWnd);
            }
        }
        // 7. Hang-up delay.
        if (Hangup_Timer >= 0 && Port_Swapped == 0) {
            if (++Hangup_Timer > 60) {
                Hangup_Timer = -1;
                Finish_Hangup(hWnd);
            }
        }
    }
    // 8.
    Proxy_Tick();
}

}  // namespace

void compute_cell_size(HDC hDC) {
    TEXTMETRIC tm;
    GetTextMetrics(hDC, &tm);
    Size_Font_X = static_cast<std::int16_t>((tm.tmAveCharWidth + tm.tmMaxCharWidth) * 19 / 40 + Adjust_Font_X + 1);
    Size_Font_Y = static_cast<std::int16_t>(tm.tmHeight + Adjust_Font_Y);
    // Hand-edited adjustments never make a cell smaller than a pixel.
    if (Size_Font_X < 1) Size_Font_X = 1;
    if (Size_Font_Y < 1) Size_Font_Y = 1;
}

void pick_word(int k, int r, char* out, int size) {
    int n = 0;
    auto put = [&](char c) {
        if (n < size - 1) out[n++] = c;
    };
    bool startEmpty;
    if (Line_Mode && active_line_buffer) {
        int cur = active_line_buffer->cursor;
        startEmpty = cur <= 0 || active_line_buffer->text[cur - 1] == ' ';
    } else {
        startEmpty = last_output_char == ' ';
    }
    if (!startEmpty) put(' ');
    if (r >= 0 && r < SCREEN_ROWS) {
        int x = k;
        while (x >= 0 && x < SCREEN_COLUMNS && isLetter(current_char[r][x])) --x;
        for (int c = x + 1; c >= 0 && c < SCREEN_COLUMNS && isLetter(current_char[r][c]); ++c) put(static_cast<char>(current_char[r][c]));
    }
    put(' ');
    out[n] = 0;
}

LRESULT TERMWNDPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: return onCreate(hWnd);
        case WM_DESTROY: onDestroy(hWnd); return 0;
        case WM_SIZE:
            if (!DISCONNECTING) onSize(hWnd, wParam, lParam);
            break;
        case WM_PAINT:
            // Paint_Screen validates what it paints; the default handling would
            // also validate what the paint itself marked (a window fitted to the grid).
            reset_colors();
            Paint_Screen(hWnd);
            return 0;
        case WM_KEYDOWN:
            if (!DISCONNECTING) Terminal_Key_Down(hWnd, wParam, lParam);
            break;
        case WM_KEYUP:
            if (!DISCONNECTING) Keyup_Scan(wParam, lParam);
            break;
        case WM_COMMAND:
            if (!DISCONNECTING) Interp_Menu(hWnd, wParam, lParam);
            break;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
                Size_Y = 80;
                Paint_Screen(hWnd);
                return 0;
            }
            break;
        case WM_LBUTTONDOWN: {
            int x = static_cast<std::int16_t>(LOWORD(static_cast<DWORD>(lParam)));
            int y = static_cast<std::int16_t>(HIWORD(static_cast<DWORD>(lParam)));
            if (Size_Font_X <= 0 || Size_Font_Y <= 0 || x < 0 || y < 0) return 0;
            int k = x / Size_Font_X, r = y / Size_Font_Y;
            if (r >= Size_Y) return 0;
            if (Line_Mode && r == Size_Y - 1) {
                if (k > 0 && k < 79 && active_line_buffer) {
                    Cursor_Off(hWnd);
                    LINE_MODE_BUFFER* b = active_line_buffer;
                    int c = b->offset + k - (b->offset > 0 ? 1 : 0);
                    int len = static_cast<int>(std::strlen(b->text));
                    b->cursor = static_cast<std::int16_t>(c > len ? len : c);
                    Cursor_Toggle(hWnd);
                }
                return 0;
            }
            char text[100];
            pick_word(k, r, text, sizeof text);
            if (Test_Mode) {
                char shown[120];
                std::snprintf(shown, sizeof shown, "Picked '%s'\n\r", text);
                IO_String(hWnd, shown);
            } else if (Line_Mode) {
                line_mode_interp(text);
            } else {
                Output_String(text, static_cast<int>(std::strlen(text)));
            }
            return 0;
        }
        case WM_RBUTTONDOWN:
            if (!Test_Mode && !DISCONNECTING) Output_String("\n", 1);
            return 0;
        case WM_USER + 1: WinSock_Address_Ready(hWnd, wParam, lParam); return 0;
        case WM_USER + 3: WinSock_Event(hWnd, wParam, lParam); return 0;
        case WM_TIMER: onTimer(hWnd, wParam); break;
        default: break;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}
