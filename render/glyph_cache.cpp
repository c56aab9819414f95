/*
 * Draws single character cells from glyphs rendered in advance. A one-bit strip holds each code
 * once, stacked vertically, and takes its colours when it is copied; the cache records have the
 * same layout but keep cells already coloured. fast_text_out looks for a record whose slot has the
 * wanted colour pair and on a miss fills one from the strip or the font. It works only between
 * begin_glyph_paint and end_glyph_paint, which own the two memory contexts, and the strip and
 * records must be rebuilt when the cell size changes.
 */
#include "render/glyph_cache.h"
#include "app/startup.h"
#include "platform/gdi.h"
#include "render/paint.h"
#include "terminal/screen_model.h"

HBITMAP Char_Bitmap = nullptr;
FONT_MAP_CACHE* font_map_list = nullptr;
std::int16_t Font_Cache_Size = 0;
std::int32_t Cache_Hit = 0;
std::int32_t Cache_Miss = 0;
std::int16_t Alias_ON = 0;
std::int16_t last_foreground = -1;
std::int16_t last_background = -1;
HDC Char_Bitmap_DC = nullptr;
HDC Char_Cache_DC = nullptr;

namespace {

constexpr int GLYPHS = 224;  // codes 32..255
// Ages are eight-bit counters; stopping at 250 keeps them from wrapping to 0.
constexpr int MAX_AGE = 250;

HGDIOBJ strip_old = nullptr;       // what the strip replaced in Char_Bitmap_DC
HGDIOBJ cache_old = nullptr;       // what the first record bitmap replaced in Char_Cache_DC
HBITMAP cache_selected = nullptr;  // the record bitmap now in Char_Cache_DC

// Folds an index outside the palette into 0..15, so Color_Ref and hBrush are not read out of
// bounds: -1 becomes 15.
int color_index(int i) { return i >= 0 && i < COLOR_ENTRIES ? i : (i & 15); }

void select_record(HBITMAP bitmap) {
    if (cache_selected == bitmap) return;
    HGDIOBJ old = SelectObject(Char_Cache_DC, bitmap);
    // Only the first selection returns the context's own bitmap; later ones return another record,
    // which must not be what end_glyph_paint puts back.
    if (!cache_selected) cache_old = old;
    cache_selected = bitmap;
}

// Sets both contexts because the strip is copied into either one. The last_ values skip repeated
// calls, so they must be reset to -1 whenever the contexts are new, as Paint_Screen does.
void set_colors(HDC hDC, int foreg, int backg) {
    if (foreg != last_foreground) {
        SetTextColor(hDC, Color_Ref[foreg]);
        SetTextColor(Char_Cache_DC, Color_Ref[foreg]);
        last_foreground = static_cast<std::int16_t>(foreg);
    }
    if (backg != last_background) {
        SetBkColor(hDC, Color_Ref[backg]);
        SetBkColor(Char_Cache_DC, Color_Ref[backg]);
        last_background = static_cast<std::int16_t>(backg);
    }
}

}  // namespace

int glyph_strip_width() {
    int w = Size_Font_X;
    // A width of 10 gives 10 - 2 + 8 = 16; a width of 8 stays 8.
    return w % 8 == 0 ? w : w - w % 8 + 8;
}

void setup_character_map(HFONT nFont) {
    const int W = Size_Font_X, H = Size_Font_Y, W8 = glyph_strip_width();
    HDC dc = CreateCompatibleDC(nullptr);
    Char_Bitmap = CreateBitmap(W8, GLYPHS * H, 1, 1, nullptr);
    HGDIOBJ old_bitmap = SelectObject(dc, Char_Bitmap);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT all{0, 0, W8, GLYPHS * H};
    FillRect(dc, &all, white);
    // Black on white matters: copying a one-bit bitmap to a colour context turns black pixels into
    // the text colour and white ones into the background colour.
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    HGDIOBJ old_font = SelectObject(dc, nFont);
    for (int k = 32; k <= 255; ++k) {
        char ch = static_cast<char>(k);
        TextOut(dc, 0, (k - 32) * H, &ch, 1);
    }
    // A glyph never touches the right edge of its cell.
    RECT edge{W - 1, 0, W8, GLYPHS * H};
    // With cells 10 wide and a strip 16 wide this whitens columns 9 to 15, removing any overhang.
    FillRect(dc, &edge, white);
    SelectObject(dc, old_font);
    // The strip must leave this context, since begin_glyph_paint selects it into another one and a
    // bitmap can be in only one at a time.
    SelectObject(dc, old_bitmap);
    DeleteObject(white);
    DeleteDC(dc);
}

void remove_character_map() {
    if (Char_Bitmap) DeleteObject(Char_Bitmap);
    Char_Bitmap = nullptr;
}

// Adds records in front of those already listed, so a rebuild calls remove_font_cache first.
// Font_Cache_Size is not set here, yet fast_text_out bypasses the cache while it is 0.
void create_font_cache(int size) {
    const int W8 = glyph_strip_width(), H = Size_Font_Y;
    Cache_Hit = Cache_Miss = 0;
    HDC screen = Main_hWnd ? GetDC(Main_hWnd) : CreateCompatibleDC(nullptr);
    for (int i = 0; i < size; ++i) {
        auto* record = new FONT_MAP_CACHE;
        record->Char_Bitmap = CreateCompatibleBitmap(screen, W8, GLYPHS * H);
        for (int k = 0; k < 256; ++k) {
            // 255 marks an empty slot; it relies on no palette entry having that index.
            record->foreground[k] = record->background[k] = 255;
            record->age[k] = 0;
        }
        record->next = font_map_list;
        font_map_list = record;
    }
    if (Main_hWnd) ReleaseDC(Main_hWnd, screen);
    else DeleteDC(screen);
}

void remove_font_cache() {
    while (font_map_list) {
        FONT_MAP_CACHE* next = font_map_list->next;
        DeleteObject(font_map_list->Char_Bitmap);
        delete font_map_list;
        font_map_list = next;
    }
    Cache_Hit = Cache_Miss = 0;
}

// Empties the slots but keeps the bitmaps and ages, so every next lookup misses and redraws its
// glyph.
void flush_character_cache() {
    for (FONT_MAP_CACHE* r = font_map_list; r; r = r->next)
        for (int k = 32; k < 256; ++k) r->foreground[k] = r->background[k] = 255;
}

void begin_glyph_paint(HDC hDC) {
    Char_Cache_DC = CreateCompatibleDC(hDC);
    Char_Bitmap_DC = CreateCompatibleDC(nullptr);
    strip_old = Char_Bitmap ? SelectObject(Char_Bitmap_DC, Char_Bitmap) : nullptr;
    cache_old = nullptr;
    cache_selected = nullptr;
}

void end_glyph_paint() {
    // Both bitmaps are deselected before their contexts go, leaving them free for the next paint
    // or for deletion.
    if (Char_Bitmap) SelectObject(Char_Bitmap_DC, strip_old);
    if (cache_selected) SelectObject(Char_Cache_DC, cache_old);
    cache_selected = nullptr;
    DeleteDC(Char_Cache_DC);
    DeleteDC(Char_Bitmap_DC);
    Char_Cache_DC = Char_Bitmap_DC = nullptr;
}

void fast_text_out(HDC hDC, int sx, int sy, unsigned char cout, int foreg, int backg) {
    const int W = Size_Font_X, H = Size_Font_Y;
    if (cout < 32) cout = 32;
    foreg = color_index(foreg);
    backg = color_index(backg);
    // Row of the glyph in strip and records alike: 'A' (65) with cells 18 high starts at 33 * 18 =
    // 594.
    const int y0 = (cout - 32) * H;
    if (Font_Cache_Size == 0 || !font_map_list) {
        set_colors(hDC, foreg, backg);
        BitBlt(hDC, sx, sy, W, H, Char_Bitmap_DC, 0, y0, SRCCOPY);
        return;
    }
    for (FONT_MAP_CACHE* r = font_map_list; r; r = r->next) {
        if (r->foreground[cout] == foreg && r->background[cout] == backg) {
            ++Cache_Hit;
            // A record is already in colour, so a hit needs no set_colors.
            select_record(r->Char_Bitmap);
            BitBlt(hDC, sx, sy, W, H, Char_Cache_DC, 0, y0, SRCCOPY);
            if (r->age[cout] < MAX_AGE) ++r->age[cout];
            return;
        }
    }
    ++Cache_Miss;
    set_colors(hDC, foreg, backg);
    // The most-used slot of this code is the one replaced; the first on a tie.
    FONT_MAP_CACHE* slot = font_map_list;
    for (FONT_MAP_CACHE* r = font_map_list->next; r; r = r->next)
        if (r->age[cout] > slot->age[cout]) slot = r;
    // The new glyph starts again at 1: of ages 3 and 7 the second slot is replaced, and the next
    // miss then takes the first.
    slot->age[cout] = 1;
    slot->foreground[cout] = static_cast<std::uint8_t>(foreg);
    slot->background[cout] = static_cast<std::uint8_t>(backg);
    select_record(slot->Char_Bitmap);
    if (!Alias_ON) {
        BitBlt(Char_Cache_DC, 0, y0, W, H, Char_Bitmap_DC, 0, y0, SRCCOPY);
    } else {
        // Glyphs of neighbouring codes lie directly above and below in the record; the clip keeps
        // an overhanging one out of them. This path draws with the font itself because a one-bit
        // strip cannot hold intermediate shades.
        HRGN clip = CreateRectRgn(0, y0, W, y0 + H);
        if (clip) {
            HGDIOBJ old_font = SelectObject(Char_Cache_DC, hFont);
            SelectClipRgn(Char_Cache_DC, clip);
            // The font's advance may be narrower than the cell: start from the background.
            RECT cell{0, y0, W, y0 + H};
            if (hBrush[backg]) FillRect(Char_Cache_DC, &cell, hBrush[backg]);
            SetBkMode(Char_Cache_DC, OPAQUE);
            char ch = static_cast<char>(cout);
            TextOut(Char_Cache_DC, 0, y0, &ch, 1);
            // Without this, later drawing into other cells of the records would be clipped away.
            SelectClipRgn(Char_Cache_DC, nullptr);
            SelectObject(Char_Cache_DC, old_font);
            DeleteObject(clip);
        }
    }
    BitBlt(hDC, sx, sy, W, H, Char_Cache_DC, 0, y0, SRCCOPY);
}

int get_cache_size() {
    const std::int32_t W8 = glyph_strip_width(), H = Size_Font_Y;
    HDC screen = CreateCompatibleDC(nullptr);
    const std::int32_t b = GetDeviceCaps(screen, BITSPIXEL);
    DeleteDC(screen);
    // For cells 10 by 18 at 32 bits, one record takes 16 * 18 * 32 * 224 / 8 = 258048 bytes and
    // the strip 8064, reported together as 259 KB.
    std::int32_t records = static_cast<std::int32_t>(Font_Cache_Size) * W8 * H * b * 224 / 8;
    std::int32_t strip = W8 * H * 224 / 8;
    return static_cast<std::int16_t>((records + strip) / 1024);
}
