// Pre-rendered glyphs: the monochrome strip of codes 32..255 and the cache of
// glyphs already coloured in one (foreground, background) pair.
#pragma once
#include <cstdint>
#include "platform/types.h"

typedef struct font_map_cache {
    HBITMAP Char_Bitmap;
    std::uint8_t foreground[256];
    std::uint8_t background[256];
    std::uint8_t age[256];
    struct font_map_cache* next;
} FONT_MAP_CACHE;

extern HBITMAP Char_Bitmap;  // the monochrome strip
extern FONT_MAP_CACHE* font_map_list;
extern std::int16_t Font_Cache_Size;
extern std::int32_t Cache_Hit;
extern std::int32_t Cache_Miss;
extern std::int16_t Alias_ON;
extern std::int16_t last_foreground;
extern std::int16_t last_background;
extern HDC Char_Bitmap_DC;
extern HDC Char_Cache_DC;

void setup_character_map(HFONT nFont);
void remove_character_map();
void create_font_cache(int size);
void remove_font_cache();
void flush_character_cache();
void fast_text_out(HDC hDC, int sx, int sy, unsigned char cout, int foreg, int backg);
int get_cache_size();

// Width of the strip and of the records: the cell width rounded up to 8.
int glyph_strip_width();
// Called by the painter when it makes and deletes the two memory contexts.
void begin_glyph_paint(HDC hDC);
void end_glyph_paint();
