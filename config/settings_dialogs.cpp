// The settings dialogs: "Config" (terminal size, connection type, modem
// strings, switches), "Communications Configuration" (serial line and
// proxy), "Font Configuration" (glyph cache, cell adjustment, default
// colours, smoothing), "Contrast" and the About box.
#include "config/settings_dialogs.h"

#include <cstdio>
#include <cstring>

#include "app/startup.h"
#include "input/keyboard.h"
#include "input/line_editor.h"
#include "link/network.h"
#include "config/send_capture.h"
#include "link/send.h"
#include "link/serial_settings.h"
#include "link/telnet.h"
#include "platform/comm.h"
#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "terminal/screen_model.h"

namespace {

constexpr WPARAM SAVE_SETUP_COMMAND = 107;

// The comparison is done in int and only the limited value is narrowed, so a large input does not
// wrap: clamp16(70000, 0, 10) is 10. Both limits must fit in 16 bits.
std::int16_t clamp16(int v, int lo, int hi) { return static_cast<std::int16_t>(v < lo ? lo : (v > hi ? hi : v)); }

// Takes any nonzero value as on. Flags that use -1 as a state of their own are compared by the
// caller first.
UINT checked(int flag) { return flag ? BST_CHECKED : BST_UNCHECKED; }

// `out` must hold at least 100 bytes. It is emptied first, so a read that stores nothing leaves an
// empty string, and the last byte is set so that the text is terminated whatever its length.
void read_text(HWND hDlg, int id, char* out) {
    out[0] = 0;
    GetDlgItemText(hDlg, id, out, 100);
    out[99] = 0;
}

// A port or line change cannot be applied while running: it is saved and
// the program ends (the Save Setup command does both).
void port_changed() {
    Comm_Port_Switched = -1;
    Port_Swapped = 1;
    // Posted rather than sent, so the command is handled after the calling OK handler has
    // finished. Callers store the new settings before they come here, so that the save finds them.
    PostMessage(Main_hWnd, WM_COMMAND, SAVE_SETUP_COMMAND, 0);
}

// ---- "Config" ----
constexpr int CFG_LINES = 301, CFG_REINIT = 302, CFG_INIT = 305, CFG_DIAL = 308, CFG_BOARDER = 310,
              CFG_HANGUP = 311, CFG_BS_DEL = 312, CFG_WS_DEBUG = 313, CFG_RETURN_NL = 314, CFG_FAST = 315,
              CFG_SCROLL_LINES = 316;
// Ties a radio button to the DefCommPort value it stands for: positive numbers are serial ports,
// and -1 is the network connection.
struct PortButton {
    int id;
    std::int16_t port;
};
constexpr PortButton PORT_BUTTONS[] = {{303, 1}, {304, 2}, {306, 3}, {307, 4}, {309, -1}};

// Sets every button, not just the new one, so at most one is checked. A port that is not in the
// table, such as 0, leaves them all clear.
void check_port_button(HWND hDlg, int port) {
    for (const PortButton& b : PORT_BUTTONS) CheckDlgButton(hDlg, b.id, checked(b.port == port));
}

void config_init(HWND hDlg) {
    SetDlgItemInt(hDlg, CFG_LINES, static_cast<std::uint16_t>(Size_Y), FALSE);
    SetDlgItemInt(hDlg, CFG_SCROLL_LINES, static_cast<std::uint16_t>(Max_Scroll_Lines), FALSE);
    SetDlgItemText(hDlg, CFG_INIT, Init_String);
    SetDlgItemText(hDlg, CFG_DIAL, Dial_String);
    SetDlgItemText(hDlg, CFG_HANGUP, Hangup_String);
    // g_temp1 and old_Fast_Text_Mode hold the pending choices while the dialog is open. The
    // buttons change these copies, and config_ok compares them with DefCommPort and Fast_Text_Mode
    // to see what has to be done.
    g_temp1 = DefCommPort;
    old_Fast_Text_Mode = Fast_Text_Mode;
    CheckDlgButton(hDlg, CFG_BOARDER, checked(Boarder_On == -1));
    CheckDlgButton(hDlg, CFG_BS_DEL, checked(Bs_Is_Del != -1));
    CheckDlgButton(hDlg, CFG_WS_DEBUG, checked(WINSOCK_DEBUG));
    CheckDlgButton(hDlg, CFG_RETURN_NL, checked(Return_With_NL));
    CheckDlgButton(hDlg, CFG_FAST, checked(Fast_Text_Mode));
    check_port_button(hDlg, g_temp1);
}

// Limits the sizes first, then applies the pending text mode and port, each only if it differs
// from the current one.
void config_ok(HWND hDlg) {
    BOOL ok = FALSE;
    Size_Y = static_cast<std::int16_t>(GetDlgItemInt(hDlg, CFG_LINES, &ok, FALSE));
    Max_Scroll_Lines = static_cast<std::int16_t>(GetDlgItemInt(hDlg, CFG_SCROLL_LINES, &ok, FALSE));
    read_text(hDlg, CFG_INIT, Init_String);
    read_text(hDlg, CFG_DIAL, Dial_String);
    read_text(hDlg, CFG_HANGUP, Hangup_String);
    Size_Y = clamp16(Size_Y, 10, 80);
    if (Max_Scroll_Lines < 1) Max_Scroll_Lines = 1;
    // The scroll region may not exceed the lines on the screen, less one in Line_Mode: with Size_Y
    // 25 and Line_Mode on, an entry of 30 becomes 24. Size_Y has to be limited before this, since
    // the bound is taken from it.
    int most = Line_Mode ? Size_Y - 1 : Size_Y;
    if (Max_Scroll_Lines > most) Max_Scroll_Lines = static_cast<std::int16_t>(most);
    reset_scroll_region();
    // old_Fast_Text_Mode is the mode asked for and Fast_Text_Mode the one in force. Turning fast
    // mode on discards the character map and the glyph cache; turning it off builds both again.
    // The assignment below must come after this comparison, or no change would ever be seen.
    if (Fast_Text_Mode == 0 && old_Fast_Text_Mode) {
        remove_character_map();
        remove_font_cache();
    } else if (Fast_Text_Mode && !old_Fast_Text_Mode) {
        setup_character_map(hFont);
        create_font_cache(Font_Cache_Size);
    }
    Fast_Text_Mode = old_Fast_Text_Mode;
    if (g_temp1 != DefCommPort) {
        // Tested while DefCommPort still has its old value: an open serial port is closed before
        // the setting moves away from it, and -1 marks it as no longer open.
        if (DefCommPort > 0 && idComDev >= 0) {
            CloseComm(idComDev);
            idComDev = -1;
        }
        DefCommPort = g_temp1;
        port_changed();
    }
    EndDialog(hDlg, 1);
}

// The port buttons and the fast text box only change pending copies that wait for OK. The other
// switches write their settings at once. Every command is reported as handled.
BOOL config_command(HWND hDlg, int id) {
    for (const PortButton& b : PORT_BUTTONS)
        if (b.id == id) {
            g_temp1 = b.port;
            check_port_button(hDlg, g_temp1);
            return 1;
        }
    switch (id) {
        case CFG_BOARDER:
            Boarder_On = static_cast<std::int16_t>(Boarder_On == -1 ? 0 : -1);
            CheckDlgButton(hDlg, CFG_BOARDER, checked(Boarder_On == -1));
            break;
        case CFG_BS_DEL:
            // Switches between -1 and 0, and the box shows the opposite of -1: it is checked when
            // the value becomes 0.
            Bs_Is_Del = static_cast<std::int16_t>(Bs_Is_Del == -1 ? 0 : -1);
            CheckDlgButton(hDlg, CFG_BS_DEL, checked(Bs_Is_Del != -1));
            break;
        case CFG_WS_DEBUG:
            WINSOCK_DEBUG = static_cast<std::int16_t>(WINSOCK_DEBUG ? 0 : 1);
            CheckDlgButton(hDlg, CFG_WS_DEBUG, checked(WINSOCK_DEBUG));
            break;
        case CFG_RETURN_NL:
            Return_With_NL = static_cast<std::int16_t>(Return_With_NL ? 0 : 1);
            CheckDlgButton(hDlg, CFG_RETURN_NL, checked(Return_With_NL));
            break;
        case CFG_FAST:
            old_Fast_Text_Mode = static_cast<std::int16_t>(old_Fast_Text_Mode ? 0 : 1);
            CheckDlgButton(hDlg, CFG_FAST, checked(old_Fast_Text_Mode));
            break;
        case CFG_REINIT:
            // Init_String is updated from the field here, without waiting for OK, so that the text
            // sent is the one on the screen.
            read_text(hDlg, CFG_INIT, Init_String);
            // Only a modem that is attached now hears it.
            if (g_temp1 > 0 && DefCommPort > 0) {
                char text[110];
                std::snprintf(text, sizeof text, "%s\n\r", Init_String);
                config_output_string(text, static_cast<int>(std::strlen(text)));
            }
            break;
        case IDOK: config_ok(hDlg); break;
        default: break;  // Cancel (Escape) too: only OK closes it
    }
    return 1;
}

// ---- "Communications Configuration" ----
constexpr int COMM_BITS = 102, COMM_PARITY = 103, COMM_STOP = 104, COMM_CTS = 105, COMM_SW = 106, COMM_DSR = 107,
              COMM_BAUD = 108, COMM_PROXY = 109, COMM_PROXY_PORT = 110;
// The order matters: comm_init selects by the value of Parity and comm_ok stores the list index
// back as Parity, so "Even" is 2 in both directions.
constexpr const char* PARITY_NAMES[] = {"None", "Odd", "Even", "Mark", "Space"};

void list_add(HWND hDlg, int id, const char* text) {
    SendDlgItemMessage(hDlg, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
void list_select(HWND hDlg, int id, int index) {
    SendDlgItemMessage(hDlg, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
int list_selection(HWND hDlg, int id) {
    return static_cast<int>(SendDlgItemMessage(hDlg, id, CB_GETCURSEL, 0, 0));
}

// Fills the lists and selects the current settings. comm_ok turns the list indexes back into
// values, so the order of the items here and the conversions there must be changed together.
void comm_init(HWND hDlg) {
    CheckDlgButton(hDlg, COMM_SW, checked(Software_Flow_Control));
    CheckDlgButton(hDlg, COMM_DSR, checked(Hardware_Flow_Control_DSR));
    CheckDlgButton(hDlg, COMM_CTS, checked(Hardware_Flow_Control_CTS));
    SetDlgItemInt(hDlg, COMM_PROXY_PORT, Proxy_Port, FALSE);
    SetDlgItemText(hDlg, COMM_PROXY, Proxy_Addr);
    SendDlgItemMessage(hDlg, COMM_BAUD, CB_RESETCONTENT, 0, 0);
    int baud_item = -1;
    for (int i = 0; i < BAUD_LIST_SIZE; ++i) {
        char text[12];
        std::snprintf(text, sizeof text, "%d", Baud_List[i]);
        list_add(hDlg, COMM_BAUD, text);
        if (Baud_List[i] == Baud_Rate) baud_item = i;
    }
    // A rate that is not in the list is replaced by 19200, in Baud_Rate itself and not just on the
    // screen. comm_ok reads the rate back as Baud_List[8], so that item must be the one for 19200.
    if (baud_item < 0) {
        Baud_Rate = 19200;
        baud_item = 8;
    }
    list_select(hDlg, COMM_BAUD, baud_item);
    SendDlgItemMessage(hDlg, COMM_BITS, CB_RESETCONTENT, 0, 0);
    for (const char* t : {"6", "7", "8"}) list_add(hDlg, COMM_BITS, t);
    // Index 0 stands for 6 bits, so 7 selects item 1 and comm_ok adds the 6 back. A value outside
    // 6 to 8 selects the nearest item.
    list_select(hDlg, COMM_BITS, clamp16(Bits_Per_Byte - 6, 0, 2));
    SendDlgItemMessage(hDlg, COMM_PARITY, CB_RESETCONTENT, 0, 0);
    for (const char* t : PARITY_NAMES) list_add(hDlg, COMM_PARITY, t);
    list_select(hDlg, COMM_PARITY, clamp16(Parity, 0, 4));
    SendDlgItemMessage(hDlg, COMM_STOP, CB_RESETCONTENT, 0, 0);
    for (const char* t : {"1", "2"}) list_add(hDlg, COMM_STOP, t);
    list_select(hDlg, COMM_STOP, Stop_Bits > 0 ? 1 : 0);
    // The flow control boxes toggle these copies. The real flags change only in comm_ok, so Cancel
    // drops the choices, and the next opening loads the copies again.
    new_HW_Flow_Ctl_DSR = Hardware_Flow_Control_DSR;
    new_HW_Flow_Ctl_CTS = Hardware_Flow_Control_CTS;
    new_SW_Flow_Ctl = Software_Flow_Control;
}

void comm_ok(HWND hDlg) {
    BOOL ok = FALSE;
    // The proxy settings are stored directly and take no part in the comparison below, so changing
    // only them does not call port_changed.
    Proxy_Port = static_cast<std::uint16_t>(GetDlgItemInt(hDlg, COMM_PROXY_PORT, &ok, FALSE));
    read_text(hDlg, COMM_PROXY, Proxy_Addr);
    int b = list_selection(hDlg, COMM_BAUD), p = list_selection(hDlg, COMM_PARITY),
        s = list_selection(hDlg, COMM_STOP), d = list_selection(hDlg, COMM_BITS);
    // A list without a valid selection keeps its current setting. The range check also guards the
    // index into Baud_List.
    std::int16_t baud = (b >= 0 && b < BAUD_LIST_SIZE) ? Baud_List[b] : Baud_Rate;
    std::int16_t parity = (p >= 0 && p <= 4) ? static_cast<std::int16_t>(p) : Parity;
    std::int16_t stop = (s >= 0 && s <= 1) ? static_cast<std::int16_t>(s) : static_cast<std::int16_t>(Stop_Bits > 0);
    std::int16_t bits = (d >= 0 && d <= 2) ? static_cast<std::int16_t>(d + 6) : Bits_Per_Byte;
    // Stop_Bits is reduced to 0 or 1 before comparing, as comm_init did when selecting: a stored 2
    // matches item 1, so pressing OK on an untouched dialog is not taken for a change that ends
    // the program.
    bool same = baud == Baud_Rate && parity == Parity && stop == (Stop_Bits > 0 ? 1 : 0) && bits == Bits_Per_Byte &&
                new_HW_Flow_Ctl_DSR == Hardware_Flow_Control_DSR &&
                new_HW_Flow_Ctl_CTS == Hardware_Flow_Control_CTS && new_SW_Flow_Ctl == Software_Flow_Control;
    if (!same) {
        Baud_Rate = baud;
        Parity = parity;
        Stop_Bits = stop;
        Bits_Per_Byte = bits;
        Hardware_Flow_Control_DSR = new_HW_Flow_Ctl_DSR;
        Hardware_Flow_Control_CTS = new_HW_Flow_Ctl_CTS;
        Software_Flow_Control = new_SW_Flow_Ctl;
        port_changed();
    }
    EndDialog(hDlg, 1);
}

void toggle_pending(HWND hDlg, int id, std::int16_t* flag) {
    *flag = static_cast<std::int16_t>(*flag ? 0 : 1);
    CheckDlgButton(hDlg, id, checked(*flag));
}

// ---- "Font Configuration" ----
constexpr int FONT_ADJUST_X = 102, FONT_ADJUST_Y = 103, FONT_FORE = 104, FONT_BACK = 105, FONT_SMOOTH = 106,
              FONT_CACHES = 314, FONT_SIZE_TEXT = 331, FONT_HITS_TEXT = 332;

void font_init(HWND hDlg) {
    CheckDlgButton(hDlg, FONT_SMOOTH, checked(Alias_ON));
    // -999 stands for no request. request_adjust overwrites it only when the number in the field
    // differs from the adjustment in force.
    Request_Font_Adjust_X = Request_Font_Adjust_Y = -999;
    std::int32_t total = Cache_Hit + Cache_Miss;
    // With no lookups yet the rate is 0 instead of a division by zero. The product is 64 bits wide
    // because Cache_Hit * 100 passes the 32-bit limit from 21474837 hits on. 30 hits and 10 misses
    // give 75.
    std::int32_t rate = total ? static_cast<std::int32_t>(static_cast<std::int64_t>(Cache_Hit) * 100 / total) : 0;
    char text[60];
    if (Fast_Text_Mode) {
        SetDlgItemText(hDlg, FONT_HITS_TEXT, "Font Caching Deactivated.");
        SetDlgItemText(hDlg, FONT_SIZE_TEXT, "");
    } else {
        std::snprintf(text, sizeof text, "Font Cache Hit: %d%%", static_cast<int>(rate));
        SetDlgItemText(hDlg, FONT_HITS_TEXT, text);
        std::snprintf(text, sizeof text, "Font Cache Size: %dk", get_cache_size());
        SetDlgItemText(hDlg, FONT_SIZE_TEXT, text);
    }
    SetDlgItemInt(hDlg, FONT_CACHES, static_cast<std::uint16_t>(Font_Cache_Size), FALSE);
    // Widened to int before the conversion to UINT so that the sign survives; TRUE then shows a
    // negative adjustment with its minus sign.
    SetDlgItemInt(hDlg, FONT_ADJUST_X, static_cast<UINT>(static_cast<int>(Adjust_Font_X)), TRUE);
    SetDlgItemInt(hDlg, FONT_ADJUST_Y, static_cast<UINT>(static_cast<int>(Adjust_Font_Y)), TRUE);
}

void choose_default_color(HWND hDlg, std::int16_t* r, std::int16_t* g, std::int16_t* b) {
    static COLORREF custom[16];
    // The custom colours are loaded from the first 16 of Color_Ref on each call. What the user
    // changes among them is not copied back.
    for (int i = 0; i < 16; ++i) custom[i] = Color_Ref[i];
    CHOOSECOLOR cc;
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = hDlg;
    // A red part of -1 means that no default colour is set, and the chooser then starts from
    // white.
    cc.rgbResult = *r == -1 ? RGB(255, 255, 255) : RGB(*r, *g, *b);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT;
    if (!ChooseColor(&cc)) return;
    *r = static_cast<std::int16_t>(GetRValue(cc.rgbResult));
    *g = static_cast<std::int16_t>(GetGValue(cc.rgbResult));
    *b = static_cast<std::int16_t>(GetBValue(cc.rgbResult));
    // The new colour takes effect at once, and the dialog's Cancel does not take it back. Cached
    // glyphs are dropped before the repaint so that none is reused in the old colour; fast text
    // mode does not use that cache.
    if (Fast_Text_Mode == 0) flush_character_cache();
    InvalidateRect(Main_hWnd, nullptr, FALSE);
}

// A requested adjustment: limited to half the unadjusted cell either way.
void request_adjust(HWND hDlg, int id, int cell, std::int16_t adjust, std::int16_t* request) {
    BOOL ok = FALSE;
    int x = static_cast<int>(GetDlgItemInt(hDlg, id, &ok, TRUE));
    if (x == adjust) return;
    // `cell` includes the adjustment in force, so that is taken off first: a cell of 10 with
    // adjustment 2 is 8 unadjusted and allows -4 to 4, which turns an entry of 9 into 4. A
    // negative m would swap the limits of the clamp, hence the floor of 0.
    int m = (cell - adjust) / 2;
    if (m < 0) m = 0;
    *request = clamp16(x, -m, m);
}

// The cell adjustments are only recorded as requests here, while a new cache size is applied at
// once.
void font_ok(HWND hDlg) {
    request_adjust(hDlg, FONT_ADJUST_X, Size_Font_X, Adjust_Font_X, &Request_Font_Adjust_X);
    request_adjust(hDlg, FONT_ADJUST_Y, Size_Font_Y, Adjust_Font_Y, &Request_Font_Adjust_Y);
    BOOL ok = FALSE;
    int n = static_cast<int>(GetDlgItemInt(hDlg, FONT_CACHES, &ok, FALSE));
    // Compared before it is limited, so any different entry rebuilds the cache: 15 with a current
    // size of 10 builds one of 10 again. The old cache is removed while Font_Cache_Size still has
    // the old number.
    if (n != Font_Cache_Size) {
        n = clamp16(n, 0, 10);
        remove_font_cache();
        Font_Cache_Size = static_cast<std::int16_t>(n);
        create_font_cache(n);
    }
    EndDialog(hDlg, 1);
}

}  // namespace

// WM_INITDIALOG must come before any command, since config_init loads the pending values that
// config_command toggles and config_ok applies.
BOOL CONFIGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        config_init(hDlg);
        return 0;
    }
    if (message == WM_COMMAND) return config_command(hDlg, static_cast<int>(wParam));
    return 0;
}

BOOL COMMCFGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        comm_init(hDlg);
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    switch (static_cast<int>(wParam)) {
        case COMM_CTS: toggle_pending(hDlg, COMM_CTS, &new_HW_Flow_Ctl_CTS); break;
        case COMM_DSR: toggle_pending(hDlg, COMM_DSR, &new_HW_Flow_Ctl_DSR); break;
        case COMM_SW: toggle_pending(hDlg, COMM_SW, &new_SW_Flow_Ctl); break;
        case IDOK: comm_ok(hDlg); break;
        // Nothing has to be restored: the pending flow control copies are simply not used, and the
        // other fields are read only by comm_ok.
        case IDCANCEL: EndDialog(hDlg, 0); break;
        default: break;
    }
    return 1;
}

BOOL FONTCONFIGPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        font_init(hDlg);
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    switch (static_cast<int>(wParam)) {
        case FONT_FORE: choose_default_color(hDlg, &Color_Fore_R, &Color_Fore_G, &Color_Fore_B); return 0;
        case FONT_BACK: choose_default_color(hDlg, &Color_Back_R, &Color_Back_G, &Color_Back_B); return 0;
        case FONT_SMOOTH:
            // In fast text mode the click changes nothing. Otherwise the cached glyphs are
            // dropped, so that the repaint makes them again with the new smoothing.
            if (Fast_Text_Mode == 0) {
                Alias_ON = static_cast<std::int16_t>(Alias_ON == 1 ? 0 : 1);
                CheckDlgButton(hDlg, FONT_SMOOTH, checked(Alias_ON));
                flush_character_cache();
                InvalidateRect(Main_hWnd, nullptr, FALSE);
            }
            return 1;
        case IDOK: font_ok(hDlg); return 1;
        case IDCANCEL: EndDialog(hDlg, 0); return 1;
        default: return 0;
    }
}

// The bar runs opposite to the contrast, with position = 100 - Contrast_Value, so that moving up
// means more: at contrast 30 the thumb is at 70, and one line up gives 31 and 69.
BOOL CONTRASTPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
    constexpr int CONTRAST_BAR = 101;
    HWND bar = GetDlgItem(hDlg, CONTRAST_BAR);
    switch (message) {
        case WM_INITDIALOG:
            SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
            SetScrollPos(bar, SB_CTL, 100 - Contrast_Value, TRUE);
            // Kept for Cancel, because scrolling writes Contrast_Value directly.
            old_contrast = Contrast_Value;
            return 0;
        case WM_VSCROLL: {
            int c = Contrast_Value;
            int request = static_cast<int>(LOWORD(static_cast<DWORD>(wParam)));
            // While the thumb is dragged it stays where the user holds it.
            if (request == SB_THUMBTRACK) return 0;
            switch (request) {
                case SB_LINEUP: c += 1; break;
                case SB_LINEDOWN: c -= 1; break;
                case SB_PAGEUP: c += 10; break;
                case SB_PAGEDOWN: c -= 10; break;
                // The thumb position arrives in the low word of lParam and is turned back into a
                // contrast: position 25 gives 75.
                case SB_THUMBPOSITION: c = 100 - static_cast<int>(LOWORD(static_cast<DWORD>(lParam))); break;
                default: break;
            }
            // Steps may overshoot, so 95 plus a page of 10 ends at 100. The thumb is then set from
            // the limited value.
            Contrast_Value = clamp16(c, 0, 100);
            SetScrollPos(bar, SB_CTL, 100 - Contrast_Value, TRUE);
            return 0;
        }
        case WM_COMMAND:
            if (wParam == IDOK) {
                // The colours are recomputed only here. Until OK scrolling moves just the number
                // and the thumb, so Cancel needs only to put the number back.
                reset_colors();
                InvalidateRect(Main_hWnd, nullptr, FALSE);
                EndDialog(hDlg, 1);
            } else if (wParam == IDCANCEL) {
                Contrast_Value = old_contrast;
                EndDialog(hDlg, 0);
            }
            return 1;
        default: return 0;
    }
}

BOOL ABOUTPROC(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    // Command 1001 is the one that closes the box; any other command, IDCANCEL included, returns 0
    // without ending it.
    if (message == WM_COMMAND && wParam == 1001) {
        EndDialog(hDlg, 1);
        return 1;
    }
    return 0;
}
