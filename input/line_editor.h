// The line editor's state: the edit buffers and whether line mode is on.
#pragma once
#include <cstdint>

typedef struct line_mode_buff {
    char text[4000];
    std::int16_t offset;
    std::int16_t index;
    std::int16_t cursor;
    std::int16_t start_highlight;
    std::int16_t end_highlight;
    struct line_mode_buff* next;
} LINE_MODE_BUFFER;

extern LINE_MODE_BUFFER* line_mode_list;
extern LINE_MODE_BUFFER* active_line_buffer;
extern std::int16_t Line_Mode;
