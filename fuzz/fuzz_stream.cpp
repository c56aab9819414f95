// Arbitrary received bytes through IO_Stream into an offscreen terminal window
// with the real painter; the screen model's invariants are checked after
// every byte. The first byte also chooses the connection and drawing modes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "app/termwndproc.h"
#include "config/settings_dialogs.h"
#include "input/line_editor.h"
#include "link/send.h"
#include "link/telnet.h"
#include "platform/application.h"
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

namespace {

// Paints with the program's own painter when a paint message arrives and leaves the other messages
// to the default handling.
LRESULT FUZZTERMPROC(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        reset_colors();
        Paint_Screen(hWnd);
        return 0;
    }
    return DefWindowProc(hWnd, message, wParam, lParam);
}

void fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s (x %d y %d at80 %d region %d..%d rows %d)\n", what, Current_Pos_X,
                 Current_Pos_Y, Current_At_80, Scroll_Top, Scroll_Bottom, Size_Y);
    std::abort();
}

// Rows and columns count from 0 but the scroll region from 1, both ends included: with 25 rows the
// cursor may be in rows 0 to 24 and the widest region is 1..25.
void check_invariants() {
    if (Current_Pos_X < 0 || Current_Pos_X > 79) fail("column");
    if (Current_Pos_Y < 0 || Current_Pos_Y > Size_Y - 1) fail("row");
    if (Scroll_Top < 1 || Scroll_Bottom > Size_Y || Scroll_Top > Scroll_Bottom) fail("region");
    // A pending wrap can exist only in the last column, 79.
    if (Current_At_80 == 1 && Current_Pos_X != 79) fail("pending wrap");
    // The write pointer may reach the last byte of the buffer but not go beyond it.
    if (ESC_CodeP < ESC_Code || ESC_CodeP > ESC_Code + ESC_CODE_SIZE - 1 || std::strlen(ESC_Code) > ESC_CODE_SIZE - 1)
        fail("sequence buffer");
    if (telnet_count >= 6) fail("telnet buffer");
    if (Winsock_Output_Length < 0 || Winsock_Output_Length > 4000) fail("send queue");
}

// Puts the terminal's globals back to a fixed start, so that what an input does depends on its own
// bytes and not on the input before. Each bit of modes picks one setting: 69, which is 64 + 4 + 1,
// gives 10 rows, an open edit line and DefCommPort 1.
void reset(unsigned char modes) {
    // Set first, because the scroll region reset at the end has to fit this number of rows.
    Size_Y = (modes & 64) ? 10 : 25;
    Current_Pos_X = Current_Pos_Y = 0;
    Current_Pos_Color = 7;
    Current_Pos_Status = 0;
    Current_At_80 = 0;
    AutoWrap = 1;
    AutoCR = 0;
    AutoInsert = (modes & 32) ? 1 : 0;
    ANSICursorKeys = 1;
    cursor_bold = cursor_reverse = 0;
    Saved_X = Saved_Y = Saved_Color = 0;
    Requested_Scroll_Top = Requested_Scroll_Bottom = Requested_Scroll_Amount = 0;
    Max_Scroll_Lines = (modes & 128) ? 1 : 5;
    Current_Recorded_Lines = 0;
    Inside_ESC = 0;
    ESC_Code[0] = 0;
    ESC_CodeP = ESC_Code;
    telnet_count = 0;
    IAC_Send = 0;
    Local_Echo = 0;
    WINSOCK_DEBUG = (modes & 16) ? 1 : 0;
    DefCommPort = (modes & 1) ? 1 : -1;
    Test_Mode = (modes & 2) ? 1 : 0;
    Winsock_Output_Length = 0;
    Winsock_Output[0] = 0;
    WM_PAINTED = 0;
    Cursor_State = 0;
    Inside_VTZL = 0;
    Display_Count = -1;
    Fast_Text_Mode = (modes & 8) ? 1 : 0;
    VTZL_Reset();
    // The edit buffers belong to the line editor (the host's handshake
    // switches line mode too), so they are made and freed by it.
    stop_line_mode();
    if (modes & 4) {
        start_line_mode();
        // start_line_mode leaves no active buffer when memory runs out, hence the test.
        if (LINE_MODE_BUFFER* b = active_line_buffer) {
            // 120 characters are more than a row of 80 can show, so the painter has to cut the
            // edit line.
            std::memset(b->text, 'e', 120);
            b->text[120] = 0;
            // The offset runs from 0 to 6, so the cursor at 3 can also lie left of the first
            // visible character.
            b->offset = static_cast<std::int16_t>(modes % 7);
            b->cursor = 3;
            b->start_highlight = 1;
            // The end is exclusive: characters 1 to 8 are highlighted.
            b->end_highlight = 9;
        }
    }
    reset_scroll_region();
    clear_current_screen();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Has to come before PlatformInit, as Qt looks at it on starting.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    PlatformInit(*argc, *argv);
    WNDCLASS wc;
    wc.lpfnWndProc = FUZZTERMPROC;
    wc.lpszClassName = "Zentyl";
    RegisterClass(&wc);
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfPitchAndFamily = FIXED_PITCH;
    std::strcpy(lf.lfFaceName, "Courier New");
    hFont = CreateFontIndirect(&lf);
    // Only uFont is underlined, since hFont was already made from the same structure.
    lf.lfUnderline = 1;
    uFont = CreateFontIndirect(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    // The font must be in the device context before the cell size is measured from it.
    SelectObject(dc, hFont);
    Adjust_Font_X = Adjust_Font_Y = 0;
    compute_cell_size(dc);  // the program's own cell rule
    DeleteDC(dc);
    Main_hWnd = CreateWindow("Zentyl", "Zentyl", WS_OVERLAPPED | WS_CAPTION | WS_BORDER, 0, 0, 300, 200, nullptr,
                             nullptr, 0, nullptr);
    create_scroll_store();
    setup_character_map(hFont);
    Font_Cache_Size = 2;
    create_font_cache(Font_Cache_Size);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // An empty input has no first byte to read, so it runs with mode 0.
    reset(size > 0 ? data[0] : 0);
    for (std::size_t i = 0; i < size; ++i) {
        // The first byte is not used up by the modes; it goes through the stream as well.
        IO_Stream(Main_hWnd, data[i]);
        check_invariants();
    }
    // Handles the messages still waiting; the state is then checked once more, since painting must
    // not break it either.
    PumpPendingMessages();
    check_invariants();
    return 0;
}
