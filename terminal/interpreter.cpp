/*
 * Turns the incoming byte stream into changes of the terminal screen. IO_Stream takes one byte and
 * offers it to the display capture, the compact protocol and the telnet handling in turn; a byte
 * none of them takes goes to escape_byte, control or printable. While Inside_ESC is 1, bytes
 * gather in ESC_Code until a final byte arrives, whose action reads them through strParam. Text is
 * drawn by Paint_Stream at the current position and also recorded in the scroll-back store. The
 * state is global and IO_Stream can be entered again from within a byte, so the order of updates
 * matters.
 */
#include "terminal/interpreter.h"
#include <cstdio>
#include <cstring>
#include "input/line_editor.h"
#include "input/reactive.h"
#include "link/send.h"
#include "link/telnet.h"
#include "platform/msgbox.h"
#include "render/cursor.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "terminal/actions.h"
#include "terminal/screen_model.h"
#include "terminal/vtzl.h"

std::int16_t Inside_ESC = 0;
char ESC_Code[ESC_CODE_SIZE];
// Points at the closing zero of the collected text, so equality with ESC_Code means nothing has
// been collected yet.
char* ESC_CodeP = ESC_Code;

namespace {

const char IDENTIFY_ANSWER[] = "\033[?6c";

void show_cursor(HWND hWnd) {
    // Cursor_Toggle is called only when the cursor is off, as a second toggle would hide it.
    if (!Cursor_State) Cursor_Toggle(hWnd);
}

// The region's limits count from 1 and rows from 0.
bool row_in_region(int row) { return row >= Scroll_Top - 1 && row <= Scroll_Bottom - 1; }

// Column 0 of the next row, not past the last row, without scrolling.
void next_row_no_scroll() {
    Current_Pos_X = 0;
    if (Current_Pos_Y + 1 <= Size_Y - 1) ++Current_Pos_Y;
    else Current_Pos_Y = static_cast<std::int16_t>(Size_Y - 1);
}

// Wraps late: the 80th character leaves the cursor in column 79 with Current_At_80 set, and the
// row changes only when another character arrives. A full line followed by CR LF therefore leaves
// no empty row on the screen.
void printable(HWND hWnd, unsigned char ch) {
    if (Current_At_80 == 1 || Current_Pos_X > 79) {
        Current_Pos_X = 0;
        Current_At_80 = 0;
        int row = Current_Pos_Y + 1;
        // The cursor was on the region's last row, so the region scrolls and the cursor keeps its
        // row. With a region of 1 to 24, row 23 gives 24 here.
        if (row == Scroll_Bottom) {
            Current_Pos_Y = static_cast<std::int16_t>(Scroll_Bottom - 1);
            Scroll_Page(hWnd, Scroll_Top, Scroll_Bottom);
        } else if (row >= Size_Y) {
            Current_Pos_Y = static_cast<std::int16_t>(Size_Y - 1);
        } else {
            Current_Pos_Y = static_cast<std::int16_t>(row);
        }
    }
    // Comes after the wrap, so the test uses the row the character really lands on. Text outside
    // the region is not recorded.
    if (row_in_region(Current_Pos_Y)) Update_Buffer(ch);
    if (AutoInsert == 1) {
        std::int16_t color = Current_Pos_Color, status = Current_Pos_Status, column = Current_Pos_X;
        int y = Current_Pos_Y;
        // Goes from right to left so that each cell is read before its left neighbour replaces it;
        // the character in column 79 is lost. The current colour and status are borrowed for every
        // copy and restored before the new character is drawn.
        for (int x = 79; x >= column + 1; --x) {
            Current_Pos_X = static_cast<std::int16_t>(x);
            Current_Pos_Color = current_color[y][x - 1];
            Current_Pos_Status = current_status[y][x - 1];
            Paint_Stream(hWnd, current_char[y][x - 1]);
        }
        Current_Pos_X = column;
        Current_Pos_Color = current_color[y][column];
        Current_Pos_Status = current_status[y][column];
        Paint_Stream(hWnd, 32);
        Current_Pos_Color = color;
        Current_Pos_Status = status;
    }
    Paint_Stream(hWnd, ch);
    if (++Current_Pos_X > 79) {
        Current_Pos_X = 79;
        // Without automatic wrap the cursor just stays, and each further character overwrites
        // column 79.
        if (AutoWrap == 1) Current_At_80 = 1;
    }
}

void line_feed(HWND hWnd) {
    // The stored line ends here wherever the cursor is, inside the region or not.
    Update_Buffer(10);
    Cursor_Off(hWnd);
    int row = Current_Pos_Y + 1;
    if (row == Scroll_Bottom) {
        Scroll_Page(hWnd, Scroll_Top, Scroll_Bottom);
        Current_Pos_Y = static_cast<std::int16_t>(Scroll_Bottom - 1);
    } else if (row >= Size_Y) {
        Current_Pos_Y = static_cast<std::int16_t>(Size_Y - 1);
    } else {
        Current_Pos_Y = static_cast<std::int16_t>(row);
        // Counts line feeds that moved the cursor without scrolling and calls Paint_Screen once
        // there are more than Max_Scroll_Lines of them.
        if (++Current_Recorded_Lines > Max_Scroll_Lines) {
            Current_Recorded_Lines = 0;
            Paint_Screen(hWnd);
        }
    }
    // Without this mode the column, and a pending wrap with it, carries over to the new row.
    if (AutoCR == 1) {
        Current_Pos_X = 0;
        Current_At_80 = 0;
    }
    show_cursor(hWnd);
    add_to_outstring_buffer(10);
}

void control(HWND hWnd, unsigned char c) {
    switch (c) {
    case 7:
        // A null name stops a sound that is still playing, so repeated bells each start afresh.
        sndPlaySound(nullptr, SND_ASYNC);
        sndPlaySound("beep", SND_ASYNC);
        return;
    case 8:
        // With a wrap pending, backspace changes nothing.
        if (Current_At_80 == 1) return;
        if (Current_Pos_X > 0) --Current_Pos_X;
        show_cursor(hWnd);
        return;
    case 9:
        if (Current_At_80 == 1) {
            next_row_no_scroll();
            Current_At_80 = 0;
        }
        // Goes to the next multiple of 8: 0 and 7 give 8, and 8 gives 16. From 72 the result is
        // 80, which is held at 79.
        Current_Pos_X = static_cast<std::int16_t>((Current_Pos_X + 8) / 8 * 8);
        if (Current_Pos_X > 79) Current_Pos_X = 79;
        show_cursor(hWnd);
        return;
    case 10:
    case 11:
    case 12:
        line_feed(hWnd);
        return;
    case 13:
        Current_Pos_X = 0;
        Current_At_80 = 0;
        show_cursor(hWnd);
        add_to_outstring_buffer(13);
        return;
    case 27:
        // Restarts the collection with an empty text. Bytes below 32 that arrive during a sequence
        // go to escape_byte and never reach this switch.
        Inside_ESC = 1;
        ESC_Code[0] = 0;
        ESC_CodeP = ESC_Code;
        return;
    default: {
        // Any other control character shows as one blank, or, when it came from
        // the compact protocol's own output, as a visible diagnostic.
        std::int16_t was_inside = Inside_VTZL;
        char text[16];
        if (was_inside == 1) std::snprintf(text, sizeof text, "[%02d,%02d]", VTZL_Mode, c);
        else std::strcpy(text, " ");
        Inside_VTZL = 1;
        IO_String(hWnd, text);
        Inside_VTZL = was_inside;
        return;
    }
    }
}

void collect(unsigned char c) {
    // Sets the flag again because escape_byte cleared it. When the buffer is full, further bytes
    // are dropped but the sequence stays open until a final byte comes.
    Inside_ESC = 1;
    if (ESC_CodeP < ESC_Code + ESC_CODE_SIZE - 1) {
        *ESC_CodeP++ = static_cast<char>(c);
        *ESC_CodeP = 0;
    }
}

// One byte while an escape sequence is being collected.
void escape_byte(HWND hWnd, unsigned char c) {
    // True when this byte directly follows the escape, which gives 7, 8, H, M, Z and c a different
    // meaning from the same byte after collected text.
    const bool plain = ESC_CodeP == ESC_Code;
    std::int16_t param[MAX_PARAMS];
    int n = 0;
    // A named byte ends the sequence before its action runs: an answer shown
    // in test mode comes back through here and must start a sequence of its own.
    Inside_ESC = 0;
    switch (c) {
    case '#': case '(': case ')': case '=': case '>': case 'N': case 'O': case 'g': case 'q': case 'y':
        break;
    case '7':
        if (!plain) return collect(c);
        // A pending wrap is saved as the place it would lead to, since restoring clears
        // Current_At_80 and the wrap would otherwise be lost.
        if (Current_At_80 == 1) {
            Saved_X = 0;
            Saved_Y = static_cast<std::int16_t>(Current_Pos_Y + 1 <= Size_Y - 1 ? Current_Pos_Y + 1 : Size_Y - 1);
        } else {
            Saved_X = Current_Pos_X;
            Saved_Y = Current_Pos_Y;
        }
        Saved_Color = Current_Pos_Color;
        break;
    case '8':
        if (!plain) return collect(c);
        // The screen may have shrunk since the save: stay on it.
        Current_Pos_X = Saved_X;
        Current_Pos_Y = Saved_Y < Size_Y ? Saved_Y : static_cast<std::int16_t>(Size_Y - 1);
        Current_Pos_Color = Saved_Color;
        Current_At_80 = 0;
        break;
    case 'A':
        // The relative moves settle a pending wrap first, so they count from the row and column
        // where the next character would go.
        Resolve_Wrap();
        n = strParam(ESC_Code, param);
        Cursor_Up(hWnd, n, param);
        show_cursor(hWnd);
        break;
    case 'B':
    case 'E':
        Resolve_Wrap();
        n = strParam(ESC_Code, param);
        Cursor_Down(hWnd, n, param);
        show_cursor(hWnd);
        break;
    case 'C':
        Resolve_Wrap();
        n = strParam(ESC_Code, param);
        Cursor_Forward(n, param);
        show_cursor(hWnd);
        break;
    case 'D':
        Resolve_Wrap();
        n = strParam(ESC_Code, param);
        Cursor_Back(n, param);
        show_cursor(hWnd);
        break;
    case 'H':
    case 'f':
        if (c == 'H' && plain) break;
        n = strParam(ESC_Code, param);
        Cursor_Position(hWnd, n, param);
        show_cursor(hWnd);
        break;
    case 'J':
        n = strParam(ESC_Code, param);
        Erase_Display(hWnd, n, param);
        break;
    case 'K':
        n = strParam(ESC_Code, param);
        Erase_Line(hWnd, n, param);
        break;
    case 'L':
        n = strParam(ESC_Code, param);
        Insert_Lines(hWnd, n, param);
        break;
    case 'M':
        if (plain) {
            // Reverse index: one row up, scrolling the region down at its top.
            Resolve_Wrap();
            // An empty text gives a single 0, which Cursor_Up counts as one row.
            n = strParam("", param);
            Cursor_Up(hWnd, n, param);
            show_cursor(hWnd);
        } else {
            n = strParam(ESC_Code, param);
            Delete_Lines(hWnd, n, param);
        }
        break;
    case 'P':
        n = strParam(ESC_Code, param);
        Delete_Chars(hWnd, n, param);
        break;
    case 'Z':
        if (plain) Output_String(IDENTIFY_ANSWER, sizeof IDENTIFY_ANSWER - 1);
        break;
    case 'c':
        if (plain) {
            Reset_Terminal(hWnd);
        } else if (strParam(ESC_Code, param) > 0) {
            // A request with the private marker is an answer coming back (test
            // mode shows what is sent): answering it would never end.
            Output_String(IDENTIFY_ANSWER, sizeof IDENTIFY_ANSWER - 1);
        }
        break;
    case 'h':
    case 'l':
        n = strParam(ESC_Code, param);
        // Both letters share one action, with h setting the modes and l clearing them.
        Set_Modes(n, param, c == 'h');
        break;
    case 'm':
        n = strParam(ESC_Code, param);
        Select_Rendition(n, param);
        break;
    case 'n':
        n = strParam(ESC_Code, param);
        Status_Report(n, param);
        break;
    case 'r':
        n = strParam(ESC_Code, param);
        Set_Scroll_Region(hWnd, n, param);
        break;
    default:
        // Digits, separators and brackets end up here and become part of the sequence.
        collect(c);
        return;
    }
}

// The usual signed decimal conversion, in 16 bits.
std::int16_t convert(const char* field) {
    while (*field == ' ' || *field == '\t') ++field;
    bool negative = false;
    if (*field == '-' || *field == '+') negative = *field++ == '-';
    // Unsigned, so large numbers wrap in a defined way: 70000 becomes 4464. A field without digits
    // gives 0.
    std::uint16_t value = 0;
    while (*field >= '0' && *field <= '9') value = static_cast<std::uint16_t>(value * 10 + (*field++ - '0'));
    if (negative) value = static_cast<std::uint16_t>(-value);
    return static_cast<std::int16_t>(value);
}

}  // namespace

// Splits collected text into numbers and returns how many there are, negated when the private
// marker follows the bracket. "[5;10" gives 2 with 5 and 10, "[?7" gives -1 with 7, and an empty
// text gives 1 with 0. The array needs room for MAX_PARAMS values; further ones are dropped.
int strParam(const char* buffer, std::int16_t* param) {
    bool is_private = false;
    const char* s = buffer;
    if (s[0] == '[') {
        if (s[1] == '?') {
            is_private = true;
            s += 2;
        } else {
            s += 1;
        }
    }
    int count = 0;
    if (*s == 0) {
        param[count++] = 0;
    } else {
        char field[ESC_CODE_SIZE + 1];
        int length = 0;
        char last = 0;
        for (; *s; ++s) {
            last = *s;
            if (*s == ';') {
                field[length] = 0;
                if (count < MAX_PARAMS) param[count++] = convert(field);
                length = 0;
            } else if (length < ESC_CODE_SIZE) {
                field[length++] = *s;
            }
        }
        // A closing separator adds no value: "[5;" gives only 5, while "[;5" gives 0 and 5.
        if (last != ';') {
            field[length] = 0;
            if (count < MAX_PARAMS) param[count++] = convert(field);
        }
        if (count == 0) param[count++] = 0;
    }
    return is_private ? -count : count;
}

// Writes one cell at the current position with the current colour and status and marks it for
// repainting. It doesn't advance the cursor, which lets the shifting loops place cells freely; the
// position must already be on the screen.
void Paint_Stream(HWND hWnd, unsigned char cin) {
    int x = Current_Pos_X, y = Current_Pos_Y;
    // In line mode the bottom row belongs to the line editor, so received text must not overwrite
    // it.
    if (Line_Mode && y == Size_Y - 1) return;
    current_char[y][x] = cin;
    current_color[y][x] = static_cast<std::uint8_t>(Current_Pos_Color);
    current_status[y][x] = static_cast<std::uint8_t>(Current_Pos_Status);
    Invalidate_Screen(hWnd, x, y, x, y);
    if (Line_Mode && row_in_region(y)) add_to_outstring_buffer(cin);
}

void IO_Stream(HWND hWnd, unsigned char cin) {
    if (Display_Count > 0) {
        Display_Capture(cin);
        return;
    }
    // True means the byte was taken by the compact protocol, so nothing more is done with it here.
    if (VTZL_To_VT100(hWnd, cin)) {
        Inside_VTZL = 0;
        return;
    }
    // Without a serial port, 255 starts a telnet command and a non-zero telnet_count continues
    // one. A non-zero IAC_Send lets one byte past this test and is then cleared, so a 255 can
    // arrive as data.
    if (IAC_Send == 0 && DefCommPort < 1 && (telnet_count != 0 || cin == 255)) {
        Telnet_Byte(cin);
        return;
    }
    IAC_Send = 0;
    // The cursor is taken off before the screen changes; the handlers that move it turn it on
    // again.
    Cursor_Off(hWnd);
    Cursor_iTimer = 9;
    if (Inside_ESC == 1) escape_byte(hWnd, cin);
    else if (cin < 32) control(hWnd, cin);
    else printable(hWnd, cin);
}

// Each character takes the full path through IO_Stream, so a string may contain escape sequences,
// but it ends at the first zero byte.
void IO_String(HWND hWnd, const char* strin) {
    for (const char* p = strin; *p; ++p) IO_Stream(hWnd, static_cast<unsigned char>(*p));
}
