/*
 * Keeps received text in a ring of fixed-width rows. Update_Buffer writes at buffer_x and
 * buffer_y; a full row or an LF ends the line, pads it with blanks and moves on, going back to row
 * 0 after row 799. Once that has happened, buffer_start_y follows one row ahead of the row being
 * written. Bytes are dropped until create_scroll_store has succeeded.
 */
#include "scrollback/store.h"
#include <cstdio>
#include <cstring>
#include <new>

char* scroll_buffer = nullptr;
char* scroll_output = nullptr;
std::int16_t buffer_x = 0;
std::int16_t buffer_y = 0;
std::int16_t buffer_full = 0;
std::int16_t buffer_start_y = 0;

void create_scroll_store() {
    free_scroll_store();
    scroll_buffer = new (std::nothrow) char[SCROLL_BUFFER_SIZE];
    scroll_output = new (std::nothrow) char[SCROLL_BUFFER_SIZE];
    if (!scroll_buffer || !scroll_output) {
        // The terminal window refuses to start without them.
        free_scroll_store();
        return;
    }
    std::memset(scroll_buffer, ' ', SCROLL_BUFFER_SIZE);
    buffer_x = buffer_y = buffer_start_y = buffer_full = 0;
}

void free_scroll_store() {
    delete[] scroll_buffer;
    delete[] scroll_output;
    scroll_buffer = scroll_output = nullptr;
}

namespace {

void end_line() {
    std::memset(scroll_buffer + buffer_y * SCROLL_LINE_WIDTH + buffer_x, ' ',
                static_cast<std::size_t>(SCROLL_LINE_WIDTH - buffer_x));
    buffer_x = 0;
    if (++buffer_y >= SCROLL_LINES) {
        buffer_full = 1;
        buffer_y = 0;
    }
    // The row now being written still holds old text, so the oldest whole line is one further on:
    // buffer_y 5 gives 6, and 799 gives 0.
    if (buffer_full) buffer_start_y = static_cast<std::int16_t>(buffer_y == SCROLL_LINES - 1 ? 0 : buffer_y + 1);
}

// Stores one character; true when that ended the line.
bool put(char c) {
    scroll_buffer[buffer_y * SCROLL_LINE_WIDTH + buffer_x] = c;
    if (++buffer_x < SCROLL_LINE_WIDTH) return false;
    end_line();
    return true;
}

}  // namespace

void Update_Buffer(unsigned char cin) {
    if (!scroll_buffer) return;
    if (cin == 10) {
        end_line();
    } else if (cin >= 32) {
        put(static_cast<char>(cin));
    } else {
        char text[8];
        // Control code 7 is stored as [7]; if the row fills part way, the rest of that text is
        // dropped.
        std::snprintf(text, sizeof text, "[%d]", cin);
        for (const char* p = text; *p; ++p)
            if (put(*p)) break;
    }
}
