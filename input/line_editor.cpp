/*
 * Edits lines on the bottom screen row and sends them whole, keeping earlier ones as history. The
 * buffers form a list owned here; active_line_buffer points into it and is null when line mode is
 * off. Bytes arrive through line_mode_interp and are handled one at a time by
 * line_mode_interp_char: it changes the active buffer, sends it, or makes another buffer active.
 * Within a buffer, cursor and offset are positions in the text, and cursor minus offset is the
 * screen column. Most edits switch the cursor off, change the buffer, repaint the row and toggle
 * the cursor back.
 */
#include "input/line_editor.h"
#include <cstdlib>
#include <cstring>
#include "app/startup.h"
#include "input/keyboard.h"
#include "input/reactive.h"
#include "input/send_capture.h"
#include "platform/clipboard.h"
#include "platform/menu.h"
#include "platform/msgbox.h"
#include "render/cursor.h"
#include "render/paint.h"
#include "terminal/screen_model.h"

LINE_MODE_BUFFER* line_mode_list = nullptr;
LINE_MODE_BUFFER* active_line_buffer = nullptr;
std::int16_t Line_Mode = 0;

namespace {

constexpr int LINE_MENU_ITEM = 123;

// A start_highlight of -1 means no selection. The index and the link stay as they are, so a buffer
// in the list can be cleared in place.
void clear_buffer(LINE_MODE_BUFFER* b) {
    b->text[0] = 0;
    b->cursor = 0;
    b->offset = 0;
    b->start_highlight = -1;
    b->end_highlight = -1;
}

LINE_MODE_BUFFER* new_buffer(int index) {
    auto* b = static_cast<LINE_MODE_BUFFER*>(std::malloc(sizeof(LINE_MODE_BUFFER)));
    if (!b) return nullptr;
    clear_buffer(b);
    b->index = static_cast<std::int16_t>(index);
    b->next = nullptr;
    return b;
}

void free_buffers() {
    while (line_mode_list) {
        // The link is read before its buffer is freed.
        LINE_MODE_BUFFER* next = line_mode_list->next;
        std::free(line_mode_list);
        line_mode_list = next;
    }
    active_line_buffer = nullptr;
}

void check_menu(bool on) {
    if (HMENU menu = GetMenu(Main_hWnd)) CheckMenuItem(menu, LINE_MENU_ITEM, on ? MF_CHECKED : MF_UNCHECKED);
}

void repaint_row() { Invalidate_Screen(Main_hWnd, 0, Size_Y - 1, 80, Size_Y - 1); }

int text_length(const LINE_MODE_BUFFER* b) { return static_cast<int>(std::strlen(b->text)); }

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Deletes the selection if there is one; returns the line's length after.
int delete_selection_first(LINE_MODE_BUFFER* b, int len) {
    // A caller must go on with the returned length, as its own is out of date once the selection
    // is gone; the cursor may have moved too.
    if (b->start_highlight == -1) return len;
    delete_text_buffer();
    return text_length(b);
}

// Shift extends the selection toward p; otherwise the selection goes.
void extend_selection(LINE_MODE_BUFFER* b, int p) {
    if (!(Keyboard_Mode & KM_SHIFT_MASK)) {
        b->start_highlight = -1;
        b->end_highlight = -1;
        return;
    }
    // The selection is anchored at the cursor, so this has to run before the cursor moves. From
    // cursor 5, Shift+Left twice gives start 5 and end 3, which selects characters 3 and 4.
    if (b->start_highlight == -1) b->start_highlight = b->cursor;
    // Moving back onto the anchor leaves nothing selected, which is stored as no selection, not as
    // two equal ends.
    if (b->start_highlight != p) {
        b->end_highlight = static_cast<std::int16_t>(p);
    } else {
        b->start_highlight = -1;
        b->end_highlight = -1;
    }
}

// Keeps the cursor column at 77 or less after a move to the right.
void scroll_right(LINE_MODE_BUFFER* b) {
    // One step is enough because the callers move the cursor by one: at offset 0, cursor 78 makes
    // the offset 1 and the column 77.
    if ((b->offset > 0 && b->cursor - b->offset + 1 > 77) || (b->offset == 0 && b->cursor > 77)) ++b->offset;
}

void copy_selection(LINE_MODE_BUFFER* b) {
    if (b->start_highlight == -1) return;
    const int a = b->start_highlight < b->end_highlight ? b->start_highlight : b->end_highlight;
    // The larger end is exclusive, hence the 1 taken off: ends 5 and 3 give a = 3, e = 4 and n =
    // 2.
    const int e = (b->start_highlight > b->end_highlight ? b->start_highlight : b->end_highlight) - 1;
    const int n = e - a + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(n + 1));
    if (!block) return;
    char* text = static_cast<char*>(GlobalLock(block));
    if (!text) {
        GlobalFree(block);
        return;
    }
    std::memcpy(text, b->text + a, static_cast<std::size_t>(n));
    text[n] = 0;
    repaint_row();
    GlobalUnlock(block);
    if (!OpenClipboard(Main_hWnd)) {
        GlobalFree(block);  // the clipboard is busy: nothing is copied
        return;
    }
    EmptyClipboard();
    // From here on the block belongs to the clipboard and must not be freed; only the failure
    // paths above free it.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

void paste(LINE_MODE_BUFFER* b, int len) {
    if (!OpenClipboard(Main_hWnd)) {
        MessageBox(Main_hWnd, "Cannot allocate clipboard.", "Zentyl v1.35", MB_OK);
        return;
    }
    // Comes before the insert position and the free room are worked out, since both depend on it.
    // The selection goes even if the clipboard turns out to hold no text.
    len = delete_selection_first(b, len);
    HGLOBAL block = GetClipboardData(CF_TEXT);
    const char* data = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!data) {
        repaint_row();
        CloseClipboard();
        return;
    }
    const int size = static_cast<int>(GlobalSize(block));
    // Only the first line: the first byte that is not printable ends the run.
    int n = 0;
    while (n < size && static_cast<unsigned char>(data[n]) >= 32 && static_cast<unsigned char>(data[n]) <= 126) ++n;
    // Fills the line to at most LINE_MODE_MAX_TEXT - 2 characters. The result can be negative on a
    // nearly full line, which the next test catches.
    if (LINE_MODE_MAX_TEXT - 2 - len < n) n = LINE_MODE_MAX_TEXT - 2 - len;
    if (n <= 0) {
        repaint_row();
    } else {
        Cursor_Off(Main_hWnd);
        // Moves the tail with its NUL to open a gap: pasting "XY" into "abcd" at cursor 2 moves
        // the 3 bytes "cd" and NUL to position 4, giving "abXYcd" with the cursor at 4.
        std::memmove(b->text + b->cursor + n, b->text + b->cursor, static_cast<std::size_t>(len - b->cursor + 1));
        std::memcpy(b->text + b->cursor, data, static_cast<std::size_t>(n));
        b->cursor = static_cast<std::int16_t>(b->cursor + n);
        // A paste can move the cursor far, so the offset jumps at once to put it in column 78.
        if (b->cursor - b->offset > 78) b->offset = static_cast<std::int16_t>(b->cursor - 78);
        repaint_row();
        Cursor_Toggle(Main_hWnd);
    }
    GlobalUnlock(block);
    CloseClipboard();
}

// Enter: a typed alias runs its command; any other line goes out with LF.
void send_line(LINE_MODE_BUFFER* b, int len) {
    b->text[len] = 0;
    // The send path may show the text on the screen and so reach the line
    // editor's own state; send from a copy.
    static char line[4000];
    std::memcpy(line, b->text, static_cast<std::size_t>(len) + 1);
    if (REACTIVE_ITEM* alias = get_reactive_output(line)) {
        // Skips the first word and the blanks after it: for "go north" the alias gets "north", and
        // for "go" alone an empty string.
        const char* rest = line;
        while (*rest && !is_space(static_cast<unsigned char>(*rest))) ++rest;
        while (*rest && is_space(static_cast<unsigned char>(*rest))) ++rest;
        process_reactive(alias, rest);
    } else {
        if (len > 0) input_output_string(line, len);  // an empty line is the LF alone
        input_output_string("\n", 1);
    }
    // Sending or running the alias may have ended line mode or freed the buffers, so the globals
    // are tested again and b is not used from here on.
    if (!Line_Mode || !active_line_buffer) return;
    Cursor_Off(Main_hWnd);
    // The sent line stays in the list as history, and another, empty buffer becomes the active
    // one.
    add_line_mode();
    Cursor_Toggle(Main_hWnd);
    repaint_row();
}

// Ctrl+C and the like: the line goes first, with LF, then the byte itself.
void send_control(LINE_MODE_BUFFER* b, int len, unsigned char code) {
    // Selected text is deleted and not sent. With "ls" left in the line, Ctrl+C sends "ls\n" and
    // then the byte 3; with an empty line only the byte goes out.
    len = delete_selection_first(b, len);
    if (len > 0) {
        static char line[4001];
        std::memcpy(line, b->text, static_cast<std::size_t>(len));
        line[len] = '\n';
        line[len + 1] = 0;
        input_output_string(line, len + 1);
        if (Line_Mode && active_line_buffer) {
            Cursor_Off(Main_hWnd);
            add_line_mode();
            Cursor_Toggle(Main_hWnd);
        }
    }
    const char byte[2] = {static_cast<char>(code), 0};
    input_output_string(byte, 1);
    if (Line_Mode && active_line_buffer) repaint_row();
}

}  // namespace

// Calling it while line mode is on starts afresh: the history is freed and one empty buffer
// remains.
void start_line_mode() {
    free_buffers();
    Line_Mode = 1;
    line_mode_list = new_buffer(0);
    active_line_buffer = line_mode_list;
    if (!line_mode_list) {
        Line_Mode = 0;  // no memory for the edit line: stay in terminal mode
        return;
    }
    check_menu(true);
}

void stop_line_mode() {
    free_buffers();
    Line_Mode = 0;
    check_menu(false);
}

void line_mode_interp(const char* txt) {
    // The cast matters where char is signed: a code such as KEY_UP, 244, would otherwise be
    // negative. Each byte looks up the active buffer anew, so text after a Return goes into the
    // next line.
    for (const char* p = txt; *p; ++p) line_mode_interp_char(static_cast<unsigned char>(*p));
}

void delete_text_buffer() {
    LINE_MODE_BUFFER* b = active_line_buffer;
    if (!b || b->start_highlight == -1) return;
    const int len = text_length(b);
    int a = b->start_highlight < b->end_highlight ? b->start_highlight : b->end_highlight;
    int e = (b->start_highlight > b->end_highlight ? b->start_highlight : b->end_highlight) - 1;
    // The ends are held inside the text, so a selection reaching past it cannot move bytes from
    // beyond the NUL.
    if (a < 0) a = 0;
    if (e >= len) e = len - 1;
    // The len - e bytes moved include the NUL: in "abcdef" with ends 1 and 4, a is 1 and e is 3,
    // so "ef" and the NUL move down and leave "aef".
    if (e >= a) std::memmove(b->text + a, b->text + e + 1, static_cast<std::size_t>(len - e));
    b->cursor = static_cast<std::int16_t>(a);
    b->start_highlight = -1;
    b->end_highlight = -1;
    // Scrolls back so that the cursor does not end up left of the visible part.
    if (b->offset > b->cursor) b->offset = b->cursor;
    repaint_row();
}

// Makes an empty buffer active, a new one while the history has room and otherwise the oldest. Age
// goes by index: the newest buffer has the highest, and the next one gets that plus 1.
void add_line_mode() {
    int count = 0, newest = 0, oldest_index = 1000;
    LINE_MODE_BUFFER* oldest = nullptr;
    LINE_MODE_BUFFER* last = nullptr;
    for (LINE_MODE_BUFFER* b = line_mode_list; b; b = b->next) {
        ++count;
        if (b->index > newest) newest = b->index;
        if (b->index < oldest_index) {
            oldest_index = b->index;
            oldest = b;
        }
        last = b;
    }
    // Keeps the numbers small without changing their order: once the oldest is 41, it becomes 21
    // and the others drop by 20 as well.
    if (oldest_index > 40) {
        for (LINE_MODE_BUFFER* b = line_mode_list; b; b = b->next) b->index = static_cast<std::int16_t>(b->index - 20);
        newest -= 20;
    }
    if (count < LINE_MODE_HISTORY) {
        if (LINE_MODE_BUFFER* b = new_buffer(newest + 1)) {
            if (last) last->next = b;
            else line_mode_list = b;
            active_line_buffer = b;
            return;
        }
        // No memory for another line: the current one is cleared and reused.
        if (active_line_buffer) {
            clear_buffer(active_line_buffer);
            active_line_buffer->index = static_cast<std::int16_t>(newest + 1);
        }
        return;
    }
    if (!oldest) oldest = line_mode_list;
    // The oldest buffer is reused where it stands in the list, so after this the list order is no
    // longer the order of age.
    clear_buffer(oldest);
    oldest->index = static_cast<std::int16_t>(newest + 1);
    active_line_buffer = oldest;
}

void line_mode_interp_char(unsigned char txt) {
    LINE_MODE_BUFFER* b = active_line_buffer;
    if (!Line_Mode || !b) return;
    int len = text_length(b);
    const bool shift = (Keyboard_Mode & KM_SHIFT_MASK) != 0;
    const bool ctrl = (Keyboard_Mode & KM_CTRL_MASK) != 0;

    if (txt >= 32 && txt <= 126) {
        if (len >= LINE_MODE_MAX_TEXT) return;
        Cursor_Off(Main_hWnd);
        len = delete_selection_first(b, len);
        // The tail moves up by one with its NUL, using the length after the selection was deleted.
        std::memmove(b->text + b->cursor + 1, b->text + b->cursor, static_cast<std::size_t>(len - b->cursor + 1));
        b->text[b->cursor] = static_cast<char>(txt);
        ++b->cursor;
        scroll_right(b);
        repaint_row();
        Cursor_Toggle(Main_hWnd);
        return;
    }
    switch (txt) {
    case 8:
        // Keys that change nothing return before Cursor_Off, because the matching Cursor_Toggle is
        // only reached through a break.
        if (b->cursor == 0) return;
        Cursor_Off(Main_hWnd);
        len = delete_selection_first(b, len);
        if (b->cursor > 0) {
            std::memmove(b->text + b->cursor - 1, b->text + b->cursor, static_cast<std::size_t>(len - b->cursor + 1));
            --b->cursor;
            // Moves the view left along with the cursor.
            if (b->cursor < b->offset) b->offset = b->cursor;
        }
        break;
    case KEY_DELETE:
        if (b->start_highlight != -1) {
            Cursor_Off(Main_hWnd);
            delete_text_buffer();
            break;
        }
        if (b->cursor >= len) return;
        Cursor_Off(Main_hWnd);
        // The count takes in the NUL: in "abc" at cursor 1 the 2 bytes "c" and NUL move down,
        // leaving "ac".
        std::memmove(b->text + b->cursor, b->text + b->cursor + 1, static_cast<std::size_t>(len - b->cursor));
        break;
    case KEY_LEFT:
        Cursor_Off(Main_hWnd);
        if (b->cursor <= 0) {
            b->cursor = 0;
            break;
        }
        extend_selection(b, b->cursor - 1);
        --b->cursor;
        if (b->cursor <= b->offset) b->offset = b->cursor;
        break;
    case KEY_RIGHT:
        Cursor_Off(Main_hWnd);
        if (b->cursor >= len) {
            b->cursor = static_cast<std::int16_t>(len);
            break;
        }
        extend_selection(b, b->cursor + 1);
        ++b->cursor;
        scroll_right(b);
        break;
    case KEY_HOME:
        Cursor_Off(Main_hWnd);
        extend_selection(b, 0);
        b->cursor = 0;
        b->offset = 0;
        break;
    case KEY_END:
        Cursor_Off(Main_hWnd);
        extend_selection(b, len);
        b->cursor = static_cast<std::int16_t>(len);
        // Puts the end of a long line in column 78: with 100 characters the offset is 22. Shorter
        // lines show from their start.
        b->offset = static_cast<std::int16_t>(len > 78 ? len - 78 : 0);
        break;
    case KEY_UP: {
        Cursor_Off(Main_hWnd);
        LINE_MODE_BUFFER* prev = nullptr;
        LINE_MODE_BUFFER* last = line_mode_list;
        for (LINE_MODE_BUFFER* p = line_mode_list; p; p = p->next) {
            // The list has no backward links, so the buffer before b is found by walking it; last
            // ends up on the tail.
            if (p->next == b) prev = p;
            last = p;
        }
        // Up goes to the buffer before in list order and wraps from the head to the tail. The
        // buffer reached keeps its own text, cursor and selection.
        active_line_buffer = b == line_mode_list ? last : (prev ? prev : line_mode_list);
        break;
    }
    case KEY_DOWN:
        Cursor_Off(Main_hWnd);
        active_line_buffer = b->next ? b->next : line_mode_list;
        break;
    case KEY_INSERT:
        // Ctrl wins when both are held, and Insert alone does nothing. Copy and paste do their own
        // repainting, so the common ending is skipped.
        if (ctrl) copy_selection(b);
        else if (shift) paste(b, len);
        return;
    case 10:
    case 13:
        send_line(b, len);
        return;
    // These are Ctrl+C, Ctrl+D, Ctrl+X, Ctrl+Z and Ctrl+]. Other control codes, Tab among them,
    // fall to the default and are dropped.
    case 3:
    case 4:
    case 24:
    case 26:
    case 29:
        send_control(b, len, txt);
        return;
    default:
        return;
    }
    repaint_row();
    Cursor_Toggle(Main_hWnd);
}
