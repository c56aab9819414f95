// The line editor: in line mode the user composes a line on the bottom row,
// with selection, clipboard and a history of 20 lines, and sends it with Enter.
#pragma once
#include <cstdint>
#include "platform/types.h"

typedef struct line_mode_buff {
    char text[4000];               // the line, at most 3999 characters
    std::int16_t offset;           // first character shown on the bottom row
    std::int16_t index;            // age stamp: larger is more recent
    std::int16_t cursor;           // insertion point, 0..strlen(text)
    std::int16_t start_highlight;  // selection anchor, or -1
    std::int16_t end_highlight;    // the selection's other end, or -1
    struct line_mode_buff* next;
} LINE_MODE_BUFFER;

constexpr int LINE_MODE_HISTORY = 20;
constexpr int LINE_MODE_MAX_TEXT = 3999;

extern LINE_MODE_BUFFER* line_mode_list;
extern LINE_MODE_BUFFER* active_line_buffer;
extern std::int16_t Line_Mode;

void start_line_mode();
void stop_line_mode();
// Edits with each byte of the NUL-terminated text (characters and key codes).
void line_mode_interp(const char* txt);
void line_mode_interp_char(unsigned char txt);
void add_line_mode();
void delete_text_buffer();
