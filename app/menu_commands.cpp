// The menu commands: setup files, fonts, screen reset and row report,
// disconnect, line mode, help, status, the clipboard dump and the opening of
// every dialog and of the scroll-back window.
#include "app/menu_commands.h"

#include <cstdio>
#include <cstring>

#include "app/terminal_parts.h"
#include "app/startup.h"
#include "app/termwndproc.h"
#include "config/dialing.h"
#include "config/settings.h"
#include "config/settings_dialogs.h"
#include "config/setup_file.h"
#include "input/dump.h"
#include "input/keyboard_dialog.h"
#include "input/line_editor.h"
#include "input/reactive_dialog.h"
#include "link/network.h"
#include "config/send_capture.h"
#include "link/send.h"
#include "link/serial_settings.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/exec.h"
#include "platform/gdi.h"
#include "platform/help.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "platform/winsock.h"
#include "render/cursor.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "scrollback/window.h"
#include "terminal/screen_model.h"

CHOOSEFONT cf;

namespace {

constexpr const char* INFO_CAPTION = "Zentyl v1.3";

void send_text(const char* text) {
    if (Test_Mode == 0) config_output_string(text, static_cast<int>(std::strlen(text)));
}

void repaint(HWND hWnd) {
    InvalidateRect(hWnd, nullptr, FALSE);
    Paint_Screen(hWnd);
}

void screen_reset() {
    clear_current_screen();
    Current_Pos_X = 0;
    Current_Pos_Y = 0;
    Current_Pos_Color = 7;
    Current_Pos_Status = 0;
    reset_scroll_region();
}

void rebuild_glyphs() {
    if (Fast_Text_Mode) return;
    remove_character_map();
    setup_character_map(hFont);
    remove_font_cache();
    create_font_cache(Font_Cache_Size);
}

void run_dialog(HWND hWnd, const char* name, DLGPROC proc) { DialogBox(hInst, name, hWnd, proc); }

// The font dialog over a description built from a size, face and weight.
bool choose_font(HWND hWnd, HDC hDC, int size, const char* face, int weight) {
    cf = CHOOSEFONT{};
    cf.lStructSize = 46;
    cf.hwndOwner = hWnd;
    lf = LOGFONT{};
    lf.lfHeight = MulDiv(size, GetDeviceCaps(hDC, LOGPIXELSY), 72);
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%.31s", face);
    lf.lfWeight = weight;
    cf.lpLogFont = &lf;
    cf.iPointSize = size * 10;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FIXEDPITCHONLY;
    cf.rgbColors = RGB(255, 255, 255);
    cf.nFontType = SCREEN_FONTTYPE;
    return ChooseFont(&cf) != 0;
}

void copy_face(char* dest, const char* face) {
    std::strncpy(dest, face, 99);
    dest[99] = 0;
}

void terminal_font(HWND hWnd) {
    HDC hDC = GetDC(hWnd);
    if (!hDC) return;
    if (choose_font(hWnd, hDC, Font_Size, Face_Name, Font_Bold)) {
        if (hFont) DeleteObject(hFont);
        if (uFont) DeleteObject(uFont);
        uFont = nullptr;
        lf.lfUnderline = 0;
        hFont = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(hDC, hFont);
        TEXTMETRIC tm;
        GetTextMetrics(hDC, &tm);
        compute_cell_size(hDC);
        rebuild_glyphs();
        Font_Size = static_cast<std::int16_t>(cf.iPointSize / 10);
        Font_Bold = static_cast<std::int16_t>(tm.tmWeight);
        lf.lfUnderline = 1;
        uFont = CreateFontIndirect(&lf);
        copy_face(Face_Name, lf.lfFaceName);
        SelectObject(hDC, old);
        InvalidateRect(hWnd, nullptr, FALSE);
    }
    ReleaseDC(hWnd, hDC);
}

void buffer_font(HWND hWnd) {
    HDC hDC = GetDC(hWnd);
    if (!hDC) return;
    if (choose_font(hWnd, hDC, Scroll_Font_Size, Scroll_Face_Name, Scroll_Font_Bold)) {
        if (hFont_Scroll) DeleteObject(hFont_Scroll);
        lf.lfUnderline = 0;
        hFont_Scroll = CreateFontIndirect(&lf);
        SelectObject(hDC, hFont_Scroll);
        TEXTMETRIC tm;
        GetTextMetrics(hDC, &tm);
        Scroll_Size_Font_X = static_cast<std::int16_t>((tm.tmAveCharWidth + tm.tmMaxCharWidth) * 19 / 40);
        Scroll_Size_Font_Y = static_cast<std::int16_t>(tm.tmHeight);
        if (Scroll_Size_Font_X < 1) Scroll_Size_Font_X = 1;
        if (Scroll_Size_Font_Y < 1) Scroll_Size_Font_Y = 1;
        Scroll_Font_Size = static_cast<std::int16_t>(cf.iPointSize / 10);
        Scroll_Font_Bold = static_cast<std::int16_t>(tm.tmWeight);
        copy_face(Scroll_Face_Name, lf.lfFaceName);
        SelectObject(hDC, hFont);
        if (Buffer_Open && Buffer_hWnd) InvalidateRect(Buffer_hWnd, nullptr, FALSE);
    }
    ReleaseDC(hWnd, hDC);
}

// The serial line settings, kept across loading a file whose connection
// type the running program cannot take on.
struct SerialSettings {
    std::int16_t baud, stop, parity, bits, dsr, cts, sw;
};
SerialSettings current_serial() {
    return {Baud_Rate, Stop_Bits, Parity, Bits_Per_Byte, Hardware_Flow_Control_DSR, Hardware_Flow_Control_CTS,
            Software_Flow_Control};
}
void restore_serial(const SerialSettings& s) {
    Baud_Rate = s.baud;
    Stop_Bits = s.stop;
    Parity = s.parity;
    Bits_Per_Byte = s.bits;
    Hardware_Flow_Control_DSR = s.dsr;
    Hardware_Flow_Control_CTS = s.cts;
    Software_Flow_Control = s.sw;
}

void open_setup(HWND hWnd) {
    char* name = SetupFileOpen(hWnd);
    if (!name || !*name) return;
    HDC hDC = GetDC(hWnd);
    std::int16_t running_port = DefCommPort;
    SerialSettings running_serial = current_serial();
    load_configuration(hDC, name);
    // The link in use stays: a different connection type takes effect only
    // when the program is started with this setup. (0, none chosen yet, runs
    // on the network like -1.)
    bool same_kind = DefCommPort == running_port || (DefCommPort <= 0 && running_port <= 0);
    if (!same_kind) {
        DefCommPort = running_port;
        restore_serial(running_serial);
        MessageBox(hWnd,
                   "The running connection stays as it is; start Zentyl with this setup to use its connection type.",
                   INFO_CAPTION, MB_OK);
    }
    ShowWindow(hWnd, SW_HIDE);
    MoveWindow(hWnd, Origin.x, Origin.y, 0, 0, FALSE);
    HGDIOBJ old = SelectObject(hDC, hFont);
    compute_cell_size(hDC);
    SelectObject(hDC, old);
    ReleaseDC(hWnd, hDC);
    screen_reset();
    Cursor_State = 0;
    Cursor_iTimer = 0;
    rebuild_glyphs();
    InvalidateRect(hWnd, nullptr, FALSE);
    ShowWindow(hWnd, SW_SHOW);
    Paint_Screen(hWnd);
}

void save_setup(HWND hWnd) {
    char* name = SetupFileOpen(hWnd);
    if (!name || !*name) return;
    RECT r;
    if (GetWindowRect(hWnd, &r)) {
        Origin.x = r.left;
        Origin.y = r.top;
    }
    if (!save_configuration(name)) {
        // Nothing was saved: the program goes on as it was, even when it was
        // to end after this save, so no setting is lost.
        char text[200];
        std::snprintf(text, sizeof text, "Zentyl could not write the setup file %s; it is left as it was.", name);
        MessageBox(hWnd, text, "Error", MB_OK | MB_ICONSTOP);
        return;
    }
    if (Config_Name[0] == 0) write_default_config_name(name);
    if (Port_Swapped) DestroyWindow(hWnd);
}

void default_setup(HWND hWnd) {
    char* name = SetupFileOpen(hWnd);
    if (name && *name) write_default_config_name(name);
}

void open_buffer_window() {
    if (!buffer_full && buffer_y < 2) return;
    if (Buffer_Open && Buffer_hWnd) {
        SetFocus(Buffer_hWnd);
        return;
    }
    Buffer_hWnd = CreateWindow("SSB", "Scroll Back Buffer", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, hInst,
                               nullptr);
    if (Buffer_hWnd) Buffer_Open = 1;
}

void disconnect(HWND hWnd) {
    if (DefCommPort > 0) {
        reset_scroll_region();
        DISCONNECTING = 1;
        Hangup_Timer = 0;
        send_text("+++");
        SetWindowText(hWnd, "Zentyl");
        return;
    }
    if (!WinSockStarted || Sock == INVALID_SOCKET) return;
    if (WinSockGetHostByName) {
        WSACancelAsyncRequest(hGetHostByName);
        WinSockGetHostByName = 0;
    } else {
        PostMessage(hWnd, WM_USER + 3, Sock, MAKELPARAM(static_cast<WORD>(FD_CLOSE), 0));
    }
    Test_Mode = 1;
    reset_scroll_region();
    Use_Cmd_Line = 0;
    set_idle_title(hWnd);
}

void winsock_status(HWND hWnd) {
    if (WinSockStarted && Sock != INVALID_SOCKET) {
        char host[41] = "";
        gethostname(host, 40);
        host[40] = 0;
        char text[512];
        std::snprintf(text, sizeof text, "Hostname: %s\n%s\nAssigned Port: %d", host, wsaData.szDescription,
                      Assigned_Port);
        MessageBox(hWnd, text, INFO_CAPTION, MB_OK);
    } else {
        MessageBox(hWnd, "Winsock is not started.", INFO_CAPTION, MB_OK);
    }
}

void spawn_child(HWND hWnd) {
    if (DefCommPort > 0) {
        MessageBox(hWnd, "You may only run multiple instances with WinSock", "Error", MB_OK);
        PostMessage(hWnd, WM_DESTROY, 0, 0);
        return;
    }
    UINT result = WinExec("vedorude.exe", SW_SHOW);
    if (result < 32) {
        char text[100];
        std::snprintf(text, sizeof text, "WinExec failed; error code = %d\nSpawn feature is not finished.",
                      static_cast<int>(result));
        MessageBox(hWnd, text, "Error", MB_OK | MB_ICONSTOP);
    }
}

void dump_clipboard(HWND hWnd) {
    if (DefCommPort == 0 || Test_Mode) {
        MessageBox(hWnd, "You may not dump in test mode.", INFO_CAPTION, MB_OK);
        return;
    }
    if (!OpenClipboard(hWnd)) {
        MessageBox(hWnd, "Cannot allocate clipboard.", INFO_CAPTION, MB_OK);
        return;
    }
    HGLOBAL mem = GetClipboardData(CF_TEXT);
    if (mem) {
        const char* text = static_cast<const char*>(GlobalLock(mem));
        if (text) {
            DWORD limit = GlobalSize(mem);
            if (limit > 32000) limit = 32000;
            DWORD count = 0;
            while (count < limit && text[count]) ++count;
            Dump_String(text, static_cast<std::int32_t>(count));
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
}

}  // namespace

void Interp_Menu(HWND hWnd, WPARAM wParam, LPARAM) {
    char text[100];
    switch (static_cast<WORD>(wParam)) {
        case 100: run_dialog(hWnd, "AboutBox", ABOUTPROC); break;
        case 101: DestroyWindow(hWnd); break;
        case 102:
            run_dialog(hWnd, "Config", CONFIGPROC);
            repaint(hWnd);
            break;
        case 104: terminal_font(hWnd); break;
        case 105:
            Dial_Started = 0;
            run_dialog(hWnd, "Dialing", DIALINGPROC);
            repaint(hWnd);
            break;
        case 106: open_setup(hWnd); break;
        case 107: save_setup(hWnd); break;
        case 108: default_setup(hWnd); break;
        case 109: open_buffer_window(); break;
        case 110:
            screen_reset();
            repaint(hWnd);
            send_text("\n");
            break;
        case 111:
            screen_reset();
            std::snprintf(text, sizeof text, "\nstty rows %d\n", Scroll_Bottom);
            send_text(text);
            repaint(hWnd);
            break;
        case 113: buffer_font(hWnd); break;
        case 114: WinHelp(hWnd, "zentyl.hlp", HELP_CONTENTS, 0); break;
        case 115: disconnect(hWnd); break;
        case 116:
            run_dialog(hWnd, "Contrast", CONTRASTPROC);
            if (!Fast_Text_Mode) {
                remove_font_cache();
                create_font_cache(Font_Cache_Size);
            }
            repaint(hWnd);
            break;
        case 117:
            run_dialog(hWnd, "Keyboard", KEYBOARDPROC);
            repaint(hWnd);
            break;
        case 118: winsock_status(hWnd); break;
        case 119: spawn_child(hWnd); break;
        case 120: dump_clipboard(hWnd); break;
        case 121:
            run_dialog(hWnd, "Font_Config", FONTCONFIGPROC);
            repaint(hWnd);
            break;
        case 122:
            run_dialog(hWnd, "Comm_Cfg", COMMCFGPROC);
            repaint(hWnd);
            break;
        case 123:
            if (Line_Mode)
                stop_line_mode();
            else
                start_line_mode();
            reset_scroll_region();
            repaint(hWnd);
            break;
        case 124:
            run_dialog(hWnd, "Reactive_Commands", REACTIVEPROC);
            repaint(hWnd);
            break;
        default: break;  // 103, 112 and numbers outside the menu
    }
}
