// The scroll-back store: a ring of the last 800 received lines of 80 bytes.
#pragma once
#include <cstdint>

constexpr int SCROLL_LINES = 800;
constexpr int SCROLL_LINE_WIDTH = 80;
constexpr int SCROLL_BUFFER_SIZE = SCROLL_LINES * SCROLL_LINE_WIDTH;

extern char* scroll_buffer;
extern char* scroll_output;
extern std::int16_t buffer_x;
extern std::int16_t buffer_y;
extern std::int16_t buffer_full;
extern std::int16_t buffer_start_y;

// Allocates both blocks (the store all blanks) and empties the ring; frees them.
void create_scroll_store();
void free_scroll_store();
// Appends one received character, or ends the line with LF.
void Update_Buffer(unsigned char cin);
