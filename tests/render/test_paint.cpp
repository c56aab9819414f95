// Painting checked on the pixels of an offscreen terminal window: fitting,
// blank rows and runs, colours in both drawing modes, the cursor bar, the
// border and separator lines, the deferred scroll and the line-mode row.
#include <QImage>
#include <set>

#include "tests/engine_fixture.h"

namespace {

using engine_test::Terminal;

constexpr QRgb rgb(int r, int g, int b) { return static_cast<QRgb>((r << 16) | (g << 8) | b); }
constexpr QRgb GREY = rgb(160, 160, 160);
constexpr QRgb WHITE = rgb(255, 255, 255);
constexpr QRgb MARK = rgb(255, 0, 255);

class Paint : public Terminal {
protected:
    void SetUp() override {
        Terminal::SetUp();
        // A default background of its own, so that it differs from entry 0.
        Color_Fore_R = 200, Color_Fore_G = 200, Color_Fore_B = 200;
        Color_Back_R = 0, Color_Back_G = 0, Color_Back_B = 90;
        setup_character_map(hFont);
        repaint();
    }
    static void repaint() {
        reset_colors();
        Repaint_Screen(Main_hWnd);
    }
    static int W() { return Size_Font_X; }
    static int H() { return Size_Font_Y; }
    // The client pixel of cell (k, r) at offset (dx, dy) inside it.
    static QRgb cell_pixel(int k, int r, int dx, int dy) { return pixel(k * W() + 1 + dx, r * H() + dy); }
    // The colours found inside a cell.
    static std::set<QRgb> cell_colors(int k, int r) {
        std::set<QRgb> s;
        for (int dy = 0; dy < H(); ++dy)
            for (int dx = 0; dx < W(); ++dx) s.insert(cell_pixel(k, r, dx, dy));
        return s;
    }
    static void mark(int x, int y, QRgb c = MARK) {
        HDC dc = GetDC(Main_hWnd);
        SetPixel(dc, x, y, RGB(qRed(c), qGreen(c), qBlue(c)));
        ReleaseDC(Main_hWnd, dc);
    }
    static QImage snapshot() { return WindowImage(Main_hWnd)->copy(); }
};

TEST_F(Paint, TheWindowIsFittedToTheGrid) {
    RECT client;
    GetClientRect(Main_hWnd, &client);
    EXPECT_EQ(client.right, 80 * W() + 2);
    EXPECT_EQ(client.bottom, 25 * H() + 3);
    EXPECT_EQ(Process_Size, 1);
    RECT window;
    GetWindowRect(Main_hWnd, &window);
    SetWindowPos(Main_hWnd, nullptr, window.left, window.top, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
    repaint();
    EXPECT_EQ(Process_Size, 0);
    GetClientRect(Main_hWnd, &client);
    EXPECT_EQ(client.right, 80 * W() + 2);
    EXPECT_EQ(client.bottom, 25 * H() + 3);
    repaint();
    EXPECT_EQ(Process_Size, 1);
}

TEST_F(Paint, RowsTooManyForTheScreenAreCut) {
    RECT client, window;
    GetClientRect(Main_hWnd, &client);
    GetWindowRect(Main_hWnd, &window);
    const int dy = (window.bottom - window.top) - client.bottom;
    const int screen = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_LT(screen, 80 * H() + dy + 3);
    Size_Y = 80;
    Scroll_Top = 3;
    Scroll_Bottom = 70;
    repaint();
    EXPECT_EQ(Size_Y, (screen - dy - 3) / H());
    EXPECT_EQ(Scroll_Bottom, Size_Y);
    GetWindowRect(Main_hWnd, &window);
    EXPECT_EQ(window.top, 0);
}

TEST_F(Paint, BlankRowsAndRunsAreFilledWithTheirBackground) {
    // Row 0 default blanks, row 1 colour 0 (as after an erase), row 2 blue blanks,
    // row 3 text with a blank run on a green background in the middle.
    std::memset(current_color[1], 0, 80);
    std::memset(current_color[2], 4 * 32, 80);
    feed("\033[4;1Hab\033[42m   \033[mcd");
    repaint();
    EXPECT_EQ(cell_pixel(40, 0, 3, 3), entry(17));
    EXPECT_EQ(entry(17), rgb(0, 0, 90));
    EXPECT_EQ(cell_pixel(40, 1, 3, 3), entry(0));
    EXPECT_EQ(cell_pixel(79, 2, W() - 1, H() - 1), entry(4));
    EXPECT_EQ(cell_colors(3, 3), std::set<QRgb>{entry(2)});
    EXPECT_EQ(cell_colors(30, 3), std::set<QRgb>{entry(17)});
}

TEST_F(Paint, ColoursInBothDrawingModes) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode ? "text output" : "glyphs");
        Fast_Text_Mode = static_cast<std::int16_t>(mode);
        clear_current_screen();
        feed("\033[m");
        // AB in the default colours, a bright red X on blue, an underlined blinking M.
        feed("\033[1;1HAB\033[1;31;44mX\033[0;4;5mM");
        repaint();
        EXPECT_EQ(cell_colors(0, 0).count(entry(16)), 1u);
        EXPECT_EQ(cell_colors(0, 0).count(entry(17)), 1u);
        auto x = cell_colors(2, 0);
        EXPECT_EQ(x.count(entry(9)), 1u);
        EXPECT_EQ(x.count(entry(4)), 1u);
        EXPECT_EQ(x.count(entry(16)), 0u);
        // Colour 7 with a status is drawn with entries 7 and 0, not the defaults.
        auto m = cell_colors(3, 0);
        EXPECT_EQ(m.count(entry(7)), 1u);
        EXPECT_EQ(m.count(entry(0)), 1u);
        // Underline shows in text output only: the bottom line of the cell.
        int underlined = 0;
        for (int dy = H() - 5; dy < H(); ++dy) {
            int n = 0;
            for (int dx = 0; dx < W(); ++dx) n += cell_pixel(3, 0, dx, dy) == entry(7);
            if (n == W()) ++underlined;
        }
        EXPECT_EQ(underlined > 0, mode == 1);
    }
}

TEST_F(Paint, GlyphsKeepTheirLastColumnBlank) {
    for (int k = 0; k < 80; ++k) current_char[0][k] = static_cast<std::uint8_t>(128 + k);
    for (int k = 0; k < 80; ++k) current_char[1][k] = static_cast<std::uint8_t>(33 + k);
    std::memset(current_color[0], 15, 80);
    std::memset(current_color[1], 15, 80);
    repaint();
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 80; ++k)
            for (int dy = 0; dy < H(); ++dy) ASSERT_EQ(cell_pixel(k, r, W() - 1, dy), entry(0)) << k << "," << r;
    // The glyph strip itself: the columns from W - 1 on are white in every glyph.
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, Char_Bitmap);
    for (int y = 0; y < 224 * H(); y += 3)
        for (int x = W() - 1; x < glyph_strip_width(); ++x) ASSERT_EQ(GetPixel(dc, x, y) & 0xFFFFFF, RGB(255, 255, 255));
    DeleteDC(dc);
}

TEST_F(Paint, CursorBarPositionAndThickness) {
    struct Case {
        int w, h, column, row;
    };
    for (const Case& c : std::vector<Case>{{8, 16, 0, 0}, {10, 18, 0, 0}, {10, 18, 79, 24}, {9, 20, 40, 10}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.column << "," << c.row);
        Size_Font_X = static_cast<std::int16_t>(c.w);
        Size_Font_Y = static_cast<std::int16_t>(c.h);
        repaint();
        Current_Pos_X = static_cast<std::int16_t>(c.column);
        Current_Pos_Y = static_cast<std::int16_t>(c.row);
        Cursor_State = 0;
        WM_PAINTED = 0;
        Cursor_Toggle(Main_hWnd);  // the first mark paints at once
        ASSERT_EQ(Cursor_State, 1);
        const int x0 = c.column * c.w + c.w / 3, x1 = (c.column + 1) * c.w - c.w / 3;
        const int y = (c.row + 1) * c.h - c.h / 7, thick = c.h / 16 + 1;
        int top = -1, rows = 0;
        for (int py = c.row * c.h; py < (c.row + 1) * c.h; ++py) {
            if (pixel(x0 + 1, py) == WHITE) {
                if (top < 0) top = py;
                ++rows;
            }
        }
        EXPECT_EQ(rows, thick);
        EXPECT_LE(top, y);
        EXPECT_GT(top + rows, y);
        for (int px = c.column * c.w; px < (c.column + 1) * c.w; ++px)
            EXPECT_EQ(pixel(px + 1, y) == WHITE, px >= x0 && px < x1) << px;
        Cursor_Off(Main_hWnd);
        PumpPendingMessages();
        EXPECT_NE(pixel(x0 + 1, y), WHITE);
    }
}

TEST_F(Paint, BorderLinesOnlyWhereThePaintReachesTheEdges) {
    const int right = 80 * W(), bottom = 25 * H();
    // Client coordinates: the drawing origin is one pixel to the right.
    EXPECT_EQ(pixel(0, 0), GREY);
    EXPECT_EQ(pixel(0, bottom + 1), GREY);
    EXPECT_EQ(pixel(400, bottom + 2), GREY);
    EXPECT_EQ(pixel(right + 1, bottom + 2), GREY);
    EXPECT_EQ(pixel(right + 1, 1), GREY);
    EXPECT_NE(pixel(400, bottom), GREY);

    // Invalidating the middle of the screen draws no border.
    mark(0, 100);
    WM_PAINTED = 0;
    Invalidate_Screen(Main_hWnd, 40, 12, 40, 12);
    EXPECT_EQ(pixel(0, 100), MARK);

    // With the border on, only the separator would be drawn.
    Boarder_On = -1;
    mark(0, 0);
    mark(400, bottom + 2);
    repaint();
    EXPECT_EQ(pixel(0, 0), MARK);
    EXPECT_EQ(pixel(400, bottom + 2), MARK);
}

TEST_F(Paint, LineModeRowAndSeparator) {
    start_line_mode();
    std::memset(active_line_buffer->text, 'q', 100);
    active_line_buffer->start_highlight = 5;
    active_line_buffer->end_highlight = 2;
    active_line_buffer->cursor = 3;
    reset_scroll_region();
    std::memset(current_color[24], 4 * 32, 80);
    repaint();
    const int sep = 24 * H();
    EXPECT_EQ(pixel(400, sep), GREY);
    // The edit row is drawn one pixel lower: bright white on black, the selection black on white.
    std::set<QRgb> plain, selected;
    for (int dy = 1; dy <= H(); ++dy)
        for (int dx = 0; dx < W(); ++dx) {
            plain.insert(cell_pixel(10, 24, dx, dy));
            selected.insert(cell_pixel(3, 24, dx, dy));
        }
    EXPECT_TRUE(plain.count(entry(15)) && plain.count(entry(0)));
    EXPECT_TRUE(selected.count(entry(7)) && selected.count(entry(0)));
    EXPECT_EQ(current_color[24][4], 224);
    EXPECT_EQ(current_color[24][5], 15);
    // The text goes on beyond the row: ">" in column 80; afterwards the row's characters are blanks again.
    EXPECT_EQ(row_text(24), std::string(80, ' '));
    active_line_buffer->offset = 30;
    Boarder_On = -1;
    repaint();
    EXPECT_EQ(pixel(400, sep), GREY);
    // Characters from the host never reach the edit row.
    Current_Pos_Y = 24;
    feed("zz");
    EXPECT_EQ(row_text(24), std::string(80, ' '));
}

TEST_F(Paint, TheLineModeComposition) {
    start_line_mode();
    // Cell k of the edit row drawn like the reference cell.
    auto same_cell = [&](int k, int reference) {
        for (int dy = 1; dy <= H(); ++dy)
            for (int dx = 0; dx < W(); ++dx)
                if (cell_pixel(k, 24, dx, dy) != cell_pixel(reference, 24, dx, dy)) return false;
        return true;
    };
    struct Case {
        int length, offset;
        char first, last;  // what columns 1 and 80 show: '<', '>', 'L' (the text), ' '
    };
    for (const Case& c : std::vector<Case>{{100, 0, 'a', '>'}, {80, 0, 'a', 'L'}, {79, 0, 'a', ' '},
                                           {50, 5, '<', ' '}, {200, 5, '<', '>'}}) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.offset);
        char* text = active_line_buffer->text;
        std::memset(text, 0, sizeof active_line_buffer->text);
        std::memset(text, 'a', static_cast<std::size_t>(c.length));
        // Reference glyphs on screen: '<' in column 21, '>' in column 22, 'L' in column 23, a blank in 24.
        const int base = c.offset > 0 ? c.offset - 1 : 0;
        text[base + 21] = '<';
        text[base + 22] = '>';
        text[base + 23] = 'L';
        text[base + 24] = ' ';
        if (c.length >= 80 + base) text[base + 79] = 'L';
        active_line_buffer->offset = static_cast<std::int16_t>(c.offset);
        active_line_buffer->start_highlight = active_line_buffer->end_highlight = -1;
        repaint();
        auto reference = [](char ch) { return ch == '<' ? 21 : ch == '>' ? 22 : ch == 'L' ? 23 : ch == ' ' ? 24 : 1; };
        EXPECT_TRUE(same_cell(0, reference(c.first)));
        EXPECT_TRUE(same_cell(79, reference(c.last)));
        EXPECT_EQ(row_text(24), std::string(80, ' '));
    }
}

TEST_F(Paint, TheDeferredScrollMovesPixelsAndPaintsOnlyTheStrip) {
    for (int r = 0; r < 25; ++r) {
        feed("\033[" + std::to_string(r + 1) + ";1H\033[3" + std::to_string(r % 8) + "mrow " + std::to_string(r));
    }
    feed("\033[m");
    repaint();
    // A mark in row 5 must travel up with the pixels: the rows that moved are not drawn again.
    mark(200, 5 * H() + 2);
    WM_PAINTED = 1;  // within a burst: marks only, nothing painted yet
    feed("\033[25;1H\r\nnew one\r\nnew two");
    EXPECT_EQ(Requested_Scroll_Amount, 2);
    Paint_Screen(Main_hWnd);
    EXPECT_EQ(Requested_Scroll_Amount, 0);
    EXPECT_EQ(Requested_Scroll_Top, -1);
    EXPECT_EQ(pixel(200, 3 * H() + 2), MARK);
    // Everything else is what a full repaint of the model shows.
    QImage scrolled = snapshot();
    repaint();
    QImage full = snapshot();
    int differences = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (!(x == 200 && y == 3 * H() + 2)) differences += scrolled.pixel(x, y) != full.pixel(x, y);
    EXPECT_EQ(differences, 0);
}

TEST_F(Paint, TheFirstMarkAfterAPaintPaintsAtOnce) {
    engine_test::paint_count = 0;
    WM_PAINTED = 0;
    feed("abc");
    EXPECT_EQ(engine_test::paint_count, 1);
    EXPECT_EQ(WM_PAINTED, 1);
    EXPECT_EQ(cell_colors(0, 0).count(entry(16)), 1u);
    EXPECT_EQ(cell_colors(2, 0).count(entry(16)), 0u);  // marked, waiting for the next paint
    PumpPendingMessages();
    EXPECT_EQ(cell_colors(2, 0).count(entry(16)), 1u);
    EXPECT_EQ(WM_PAINTED, 0);
}

TEST_F(Paint, NothingIsDrawnWhileMinimized) {
    feed("\033[25;1H\n");
    Minimized_Main = 1;
    mark(100, 100);
    Paint_Screen(Main_hWnd);
    EXPECT_EQ(Requested_Scroll_Amount, 1);
    EXPECT_EQ(pixel(100, 100), MARK);
    Minimized_Main = 0;
}

}  // namespace
