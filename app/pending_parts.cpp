// Least forms of other subsystems' parts, until their own files replace them.
#include "app/pending_parts.h"

#include <cstdio>
#include <cstring>

#include "app/startup.h"
#include "app/termwndproc.h"
#include "link/send.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "render/glyph_cache.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "terminal/screen_model.h"

char Config_Name[100];
std::int16_t Origin_X = 0, Origin_Y = 0;
std::int16_t Default_Dial = 0;
std::int16_t Dial_Started = 0;
std::int32_t Keyboard_Mode = 0;
std::int16_t Flasher_Mode = 0;
std::int16_t Comm_Port_Switched = 0;
std::int16_t Display_Active = 0;

namespace {
char Face_Name[100] = "Courier New";
void makeFonts(int height) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfPitchAndFamily = 0x31;
    std::snprintf(lf.lfFaceName, LF_FACESIZE, "%.31s", Face_Name);
    if (hFont) DeleteObject(hFont);
    if (uFont) DeleteObject(uFont);
    hFont = CreateFontIndirect(&lf);
    lf.lfUnderline = 1;
    uFont = CreateFontIndirect(&lf);
}
}  // namespace

void GetProfileStringForConfig() { GetProfileString("Zentyl", "Default_Config", "", Config_Name, sizeof Config_Name); }

void load_configuration(HDC hDC, const char* name) {
    const char* s = "Zentyl1";
    DefCommPort = static_cast<std::int16_t>(GetPrivateProfileInt(s, "Default_Port", 0, name));
    Size_Y = static_cast<std::int16_t>(GetPrivateProfileInt(s, "Screen_Size", 25, name));
    if (Size_Y < 10) Size_Y = 10;
    if (Size_Y > 80) Size_Y = 80;
    Boarder_On = static_cast<std::int16_t>(GetPrivateProfileInt(s, "Boarder_On", 0, name));
    Fast_Text_Mode = static_cast<std::int16_t>(GetPrivateProfileInt(s, "Fast_Text_Mode", 0, name));
    Font_Size = static_cast<std::int16_t>(GetPrivateProfileInt(s, "Font_Size", 12, name));
    if (Font_Size < 4) Font_Size = 4;
    if (Font_Size > 72) Font_Size = 72;
    Font_Cache_Size = static_cast<std::int16_t>(GetPrivateProfileInt(s, "Font_Cache_Size", 4, name));
    GetPrivateProfileString(s, "Font_Name", "Courier New", Face_Name, sizeof Face_Name, name);
    makeFonts(-MulDiv(Font_Size, GetDeviceCaps(hDC, LOGPIXELSY), 72));
}

void recreate_terminal_font(HDC, int cellHeight) { makeFonts(cellHeight); }

void delete_terminal_fonts(HDC) {
    if (hFont) DeleteObject(hFont);
    if (uFont) DeleteObject(uFont);
    hFont = uFont = nullptr;
}

bool dial_entry_at(int, DialTarget*) { return false; }
void free_terminal_lists() {}
void install_keypad_defaults() {}
void terminal_key_down(HWND, WPARAM, LPARAM) {}
void terminal_key_up(HWND, WPARAM, LPARAM) {}
void line_mode_interp(const char* txt) { Output_String(txt, static_cast<int>(std::strlen(txt))); }
void reset_clipboard_dump() {}
bool clipboard_dump_pending() { return false; }
void clipboard_dump_step(HWND) {}
void Interp_Menu(HWND hWnd, WPARAM wParam, LPARAM) {
    if (wParam == 101) DestroyWindow(hWnd);
}
void open_serial_connection() {}
int poll_serial_port(HWND) { return 0; }
void serial_auto_dial(HWND) {}
void serial_finish_hangup(HWND) {}
void close_serial_connection() {}
void serial_write(const char*, int) {}
int serial_send_wait() { return 0; }

bool allocate_terminal_buffers() {
    create_scroll_store();
    return scroll_buffer != nullptr && scroll_output != nullptr;
}
void free_terminal_buffers() { free_scroll_store(); }
void delete_display_bitmap() {}
int register_secondary_classes() { return 1; }
