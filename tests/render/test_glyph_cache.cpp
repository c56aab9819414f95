// The glyph strip and cache: slot choice, hits, flushes, colours, the
// memory estimate.
#include <QImage>
#include <set>

#include "tests/engine_fixture.h"

namespace {

using engine_test::Terminal;

// Draws single characters through the glyph cache and checks the cache's records, its counters and
// the pixels on the window. The fixture builds the character strip from the font; each draw opens
// a paint, puts out one glyph and closes the paint again. Cache settings and counters are globals,
// so a test sets Font_Cache_Size, and creates that many records if it wants a cache, before it
// draws.
class Glyphs : public Terminal {
protected:
    HDC dc = nullptr;
    void SetUp() override {
        Terminal::SetUp();
        reset_colors();
        setup_character_map(hFont);
    }
    void begin() {
        dc = GetDC(Main_hWnd);
        begin_glyph_paint(dc);
        // No colour index is -1, so the first glyph of a paint cannot match colours remembered
        // from an earlier one.
        last_foreground = last_background = -1;
    }
    void end() {
        end_glyph_paint();
        ReleaseDC(Main_hWnd, dc);
    }
    void draw(unsigned char ch, int f, int b, int x = 0, int y = 0) {
        begin();
        fast_text_out(dc, x, y, ch, f, b);
        end();
    }
    static std::set<QRgb> colors_at(int x, int y) {
        // Collects the distinct colours of one character cell. A plain glyph gives exactly its
        // foreground and background, a blank only the background.
        std::set<QRgb> s;
        for (int dy = 0; dy < Size_Font_Y; ++dy)
            for (int dx = 0; dx < Size_Font_X; ++dx) s.insert(pixel(x + dx, y + dy));
        return s;
    }
    static FONT_MAP_CACHE* record(int i) {
        // Walks i links from the head and gives null when the list is shorter.
        FONT_MAP_CACHE* r = font_map_list;
        while (i-- > 0 && r) r = r->next;
        return r;
    }
};

TEST_F(Glyphs, TheMostUsedSlotIsReplaced) {
    Font_Cache_Size = 2;
    create_font_cache(2);
    draw('A', 7, 0);
    EXPECT_EQ(Cache_Miss, 1);
    EXPECT_EQ(record(0)->age['A'], 1);
    EXPECT_EQ(record(0)->foreground['A'], 7);
    draw('A', 7, 0);
    EXPECT_EQ(Cache_Hit, 1);
    EXPECT_EQ(record(0)->age['A'], 2);
    // A miss takes the slot with the highest age: record 0 has 2 and record 1 has 0, so record 0
    // is overwritten and its age starts again at 1. Record 1 stays unfilled, with 255 as its
    // foreground.
    draw('A', 1, 0);
    EXPECT_EQ(Cache_Miss, 2);
    EXPECT_EQ(record(0)->foreground['A'], 1);
    EXPECT_EQ(record(0)->age['A'], 1);
    EXPECT_EQ(record(1)->age['A'], 0);
    EXPECT_EQ(record(1)->foreground['A'], 255);
    // Now the second record's empty slot loses to the first's filled one again.
    draw('A', 2, 0);
    EXPECT_EQ(record(0)->foreground['A'], 2);
    // A hit in a later record counts too; ages stop at 250.
    record(1)->foreground['B'] = 3;
    record(1)->background['B'] = 4;
    record(1)->age['B'] = 250;
    draw('B', 3, 4);
    EXPECT_EQ(Cache_Hit, 2);
    EXPECT_EQ(record(1)->age['B'], 250);
    // Each cached draw shows the glyph in its colours.
    draw('A', 9, 4, 100, 100);
    auto colors = colors_at(100, 100);
    EXPECT_EQ(colors, (std::set<QRgb>{entry(9), entry(4)}));
    // The first draw in these colours fills a slot and this one copies from it, so both paths must
    // give the same cell.
    draw('A', 9, 4, 200, 100);
    EXPECT_EQ(colors_at(200, 100), colors);
}

TEST_F(Glyphs, ASlotRewrittenWithinOnePaintLeavesTheEarlierCopiesInTheirColours) {
    Font_Cache_Size = 1;
    create_font_cache(1);
    begin();
    fast_text_out(dc, 0, 0, 'A', 7, 0);
    fast_text_out(dc, 100, 0, 'B', 2, 0);  // another slot row of the same bitmap
    fast_text_out(dc, 200, 0, 'A', 1, 4);  // the slot of the first copy, in new colours
    end();
    // With one record, the third draw overwrites the slot the first was copied from. Had that copy
    // been put off until the end of the paint, this cell would show entries 1 and 4.
    EXPECT_EQ(colors_at(0, 0), (std::set<QRgb>{entry(7), entry(0)}));
    EXPECT_EQ(colors_at(100, 0), (std::set<QRgb>{entry(2), entry(0)}));
    EXPECT_EQ(colors_at(200, 0), (std::set<QRgb>{entry(1), entry(4)}));
}

TEST_F(Glyphs, FlushEmptiesTheSlotsButKeepsTheAges) {
    Font_Cache_Size = 1;
    create_font_cache(1);
    draw('x', 7, 0);
    draw('x', 7, 0);
    flush_character_cache();
    EXPECT_EQ(record(0)->age['x'], 2);
    // The flush cleared the colours, so the same glyph misses again: misses go from 1 to 2 and
    // hits stay at 1.
    draw('x', 7, 0);
    EXPECT_EQ(Cache_Miss, 2);
    EXPECT_EQ(Cache_Hit, 1);
    remove_font_cache();
    EXPECT_EQ(font_map_list, nullptr);
    EXPECT_EQ(Cache_Hit + Cache_Miss, 0);
}

TEST_F(Glyphs, WithoutCacheEveryCellIsColouredFromTheStrip) {
    Font_Cache_Size = 0;
    draw('W', 10, 5, 50, 50);
    EXPECT_EQ(Cache_Hit + Cache_Miss, 0);
    EXPECT_EQ(colors_at(50, 50), (std::set<QRgb>{entry(10), entry(5)}));
    // Codes below 32 are drawn as blanks; indices beyond the table stay inside it.
    draw(5, 10, 5, 80, 50);
    EXPECT_EQ(colors_at(80, 50), (std::set<QRgb>{entry(5)}));
    // Index 31 comes out as entry 15, the last of the 16 colours.
    draw('W', 31, 1, 110, 50);
    EXPECT_EQ(colors_at(110, 50), (std::set<QRgb>{entry(15), entry(1)}));
}

TEST_F(Glyphs, SmoothingRendersTheSlotWithTheFont) {
    Font_Cache_Size = 1;
    create_font_cache(1);
    Alias_ON = 1;
    draw('O', 15, 4, 20, 20);
    auto colors = colors_at(20, 20);
    // The full background must be present, but the full foreground is not required, as smoothed
    // strokes may not reach it.
    EXPECT_GT(colors.size(), 2u);  // shades between the two colours
    EXPECT_EQ(colors.count(entry(4)), 1u);
    draw('O', 15, 4, 40, 20);
    EXPECT_EQ(Cache_Hit, 1);
    EXPECT_EQ(colors_at(40, 20), colors);
    Alias_ON = 0;
}

TEST_F(Glyphs, StripWidthAndMemoryEstimate) {
    struct Case {
        int w, h, records, kilobytes;
    };
    HDC screen = CreateCompatibleDC(nullptr);
    const int bits = GetDeviceCaps(screen, BITSPIXEL);
    DeleteDC(screen);
    // The width is rounded up to a multiple of 8, and there are 224 glyphs, the codes from 32 to
    // 255. Each record needs the display's colour depth and the strip one bit per pixel. For 16x20
    // without records, 16 * 20 * 224 / 8 is 8960 bytes, which gives 8 KB.
    const std::vector<Case> cases = {
        {8, 16, 4, (4 * 8 * 16 * bits * 224 / 8 + 8 * 16 * 224 / 8) / 1024},
        {16, 20, 0, 8},
        {10, 18, 10, (10 * 16 * 18 * bits * 224 / 8 + 16 * 18 * 224 / 8) / 1024},
    };
    for (const auto& c : cases) {
        Size_Font_X = static_cast<std::int16_t>(c.w);
        Size_Font_Y = static_cast<std::int16_t>(c.h);
        Font_Cache_Size = static_cast<std::int16_t>(c.records);
        EXPECT_EQ(get_cache_size(), c.kilobytes) << c.w << "x" << c.h;
    }
    for (auto [w, w8] : std::vector<std::pair<int, int>>{{8, 8}, {9, 16}, {10, 16}, {16, 16}, {17, 24}}) {
        Size_Font_X = static_cast<std::int16_t>(w);
        EXPECT_EQ(glyph_strip_width(), w8);
    }
    // With W = 9 the strip's columns 8..15 are white in every glyph.
    Size_Font_X = 9;
    Size_Font_Y = 16;
    // The strip was built for the old cell size, so it has to be removed and built again before
    // its pixels are read.
    remove_character_map();
    setup_character_map(hFont);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, Char_Bitmap);
    int dark = 0;
    // The glyphs are stacked in one column, 16 rows each, which makes 3584 rows.
    for (int y = 0; y < 224 * 16; ++y) {
        for (int x = 8; x < 16; ++x) ASSERT_EQ(GetPixel(dc, x, y) & 0xFFFFFF, RGB(255, 255, 255)) << x << "," << y;
        for (int x = 0; x < 8; ++x) dark += (GetPixel(dc, x, y) & 0xFFFFFF) == 0;
    }
    // At least ten black pixels per glyph on average show that the strip holds characters and is
    // not simply white throughout.
    EXPECT_GT(dark, 224 * 10);
    DeleteDC(dc);
}

}  // namespace
