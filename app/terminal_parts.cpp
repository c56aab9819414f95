// The terminal window's own helpers for its fonts, lists, buffers and window classes.
#include "app/terminal_parts.h"

#include <cstdio>
#include <cstring>

#include "app/startup.h"
#include "config/dialing.h"
#include "config/settings.h"
#include "input/keyboard.h"
#include "input/reactive.h"
#include "link/network.h"
#include "link/send.h"
#include "platform/dialog.h"
#include "platform/message_queue.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "scrollback/window.h"
#include "terminal/map_window.h"
#include "terminal/vtzl.h"

std::int16_t Flasher_Mode = 0;

void recreate_terminal_font(HDC, int cellHeight) {
    if (hFont) DeleteObject(hFont);
    if (uFont) DeleteObject(uFont);
    LOGFONT d;
    d.lfHeight = cellHeight;
    d.lfWeight = Font_Bold;
    d.lfQuality = PROOF_QUALITY;
    d.lfPitchAndFamily = FIXED_PITCH;
    std::snprintf(d.lfFaceName, LF_FACESIZE, "%.31s", Face_Name);
    hFont = CreateFontIndirect(&d);
    d.lfUnderline = 1;
    uFont = CreateFontIndirect(&d);
}

void delete_terminal_fonts(HDC) {
    if (hFont) DeleteObject(hFont);
    if (uFont) DeleteObject(uFont);
    if (hFont_Scroll) DeleteObject(hFont_Scroll);
    hFont = uFont = hFont_Scroll = nullptr;
}

void free_terminal_lists() {
    remove_all_dialing_names();
    remove_all_keyboard_redefines();
    while (reactive_list) remove_reactive_command(reactive_list);
}

bool allocate_terminal_buffers() {
    create_scroll_store();
    Display_Buffer_Reset();
    return scroll_buffer != nullptr && scroll_output != nullptr;
}
void free_terminal_buffers() { free_scroll_store(); }
void delete_display_bitmap() {
    if (Display_Bitmap) DeleteObject(Display_Bitmap);
    Display_Bitmap = nullptr;
}

int register_secondary_classes() {
    WNDCLASS wc;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpfnWndProc = BUFFERPROC;
    wc.lpszClassName = "SSB";
    if (!RegisterClass(&wc)) {
        MessageBox(nullptr, "Zentyl could not register Buffer", "Error", MB_OK);
        return 0;
    }
    wc.lpfnWndProc = DISPLAYPROC;
    wc.lpszClassName = "Display";
    if (!RegisterClass(&wc)) {
        MessageBox(nullptr, "Zentyl could not register Display", "Error", MB_OK);
        return 0;
    }
    return 1;
}
