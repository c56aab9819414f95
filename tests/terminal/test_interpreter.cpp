// Bytes in, screen model out: printable text and autowrap, control
// characters, line feeds and scrolling, the collection of sequences and
// their parameters.
#include "tests/engine_fixture.h"

namespace {

using engine_test::Terminal;

const std::string ESC = "\033";

struct StreamCase {
    const char* name;
    std::string setup;  // fed first, after which the cursor is placed at (x, y)
    int x, y;
    std::string input;
    // With at_80 set, the cursor stays at column index 79 and the next printable character wraps
    // first.
    int cursor_x, cursor_y, at_80;
    std::vector<std::pair<int, std::string>> rows;  // row index, trimmed text
};

class Stream : public Terminal {};

// Each case starts from a reset terminal, runs its setup, places the cursor and then feeds the
// input. Only the rows a case lists are compared.
TEST_F(Stream, BytesBuildTheGridAndMoveTheCursor) {
    const std::string eighty(80, 'a');
    // Some cases traced: in ESC [ s H the 's' does not end the sequence but the 'H' does, so the
    // cursor goes home and "ello" is printed. After 80 characters, ESC [ C first takes the pending
    // wrap to row 1, column 0, then moves one right. ESC [ 30 B runs to the last row and scrolls
    // just once, lifting "top" from row 1 to row 0. ESC [ L without a number inserts nothing,
    // while ESC [ 1 L inserts one row.
    const std::vector<StreamCase> cases = {
        {"80 characters leave a wrap pending", "", 0, 0, eighty, 79, 0, 1, {{0, eighty}, {1, ""}}},
        {"the 81st goes to the next row", "", 0, 0, eighty + "b", 1, 1, 0, {{0, eighty}, {1, "b"}}},
        {"autowrap off overwrites column 80", ESC + "[?7l", 0, 0, eighty + "b", 79, 0, 0,
         {{0, std::string(79, 'a') + "b"}, {1, ""}}},
        {"LF keeps the column", "", 0, 0, "ab\ncd", 4, 1, 0, {{0, "ab"}, {1, "  cd"}}},
        {"CR LF starts the next row", "", 0, 0, "ab\r\ncd", 2, 1, 0, {{0, "ab"}, {1, "cd"}}},
        {"new-line mode returns on LF", ESC + "[20h", 0, 0, "ab\ncd", 2, 1, 0, {{1, "cd"}}},
        {"ESC ( B prints the B", "", 0, 0, ESC + "(B", 1, 0, 0, {{0, "B"}}},
        {"control bytes show as one blank", "", 0, 0, "a\001b\021c\037d", 7, 0, 0, {{0, "a b c d"}}},
        {"tab stops every 8 columns", "", 0, 0, "a\tb\tc", 17, 0, 0, {{0, "a       b       c"}}},
        {"tab stops at column 80", "", 75, 0, "\tx", 79, 0, 1, {{0, std::string(79, ' ') + "x"}}},
        {"backspace stops at column 1", "", 1, 0, "\b\b\bx", 1, 0, 0, {{0, "x"}}},
        {"backspace does nothing with a wrap pending", "", 0, 0, eighty + "\bz", 1, 1, 0, {{1, "z"}}},
        {"tab with a wrap pending goes to the next row first", "", 0, 0, eighty + "\tz", 9, 1, 0,
         {{1, "        z"}}},
        {"an unknown sequence ends at the next named byte", "", 20, 5, ESC + "[sHello", 4, 0, 0, {{0, "ello"}}},
        {"plain ESC D moves left", "", 10, 3, ESC + "D", 9, 3, 0, {}},
        {"ESC E moves down without returning", "", 10, 3, ESC + "E", 10, 4, 0, {}},
        {"plain ESC H does nothing", "", 10, 3, ESC + "Hx", 11, 3, 0, {{3, "          x"}}},
        {"cursor position", "", 0, 0, ESC + "[5;10H", 9, 4, 0, {}},
        {"cursor position with one parameter", "", 7, 7, ESC + "[3f", 0, 2, 0, {}},
        {"cursor home", "", 7, 7, ESC + "[H", 0, 0, 0, {}},
        {"cursor home with a lone separator", "", 7, 7, ESC + "[;H", 0, 0, 0, {}},
        {"cursor position limited to the screen", "", 0, 0, ESC + "[99;200H", 79, 24, 0, {}},
        {"cursor position with minus signs", "", 7, 7, ESC + "[-5;-5H", 0, 0, 0, {}},
        {"private cursor position does not move", "", 7, 7, ESC + "[?5;5H", 7, 7, 0, {}},
        {"cursor up, down, forward, back", "", 10, 10, ESC + "[3A" + ESC + "[2C" + ESC + "[B" + ESC + "[5D", 7, 8, 0,
         {}},
        {"cursor movement by 0 moves by 1", "", 10, 10, ESC + "[0A" + ESC + "[0C", 11, 9, 0, {}},
        {"negative counts do nothing", "", 10, 10, ESC + "[-3A" + ESC + "[-3B" + ESC + "[-3C" + ESC + "[-3D", 10,
         10, 0, {}},
        {"two parameters move nothing", "", 10, 10, ESC + "[1;1A", 10, 10, 0, {}},
        {"forward stops at column 80", "", 10, 10, ESC + "[200C", 79, 10, 0, {}},
        {"a resolving sequence clears the wrap", "", 0, 0, eighty + ESC + "[C", 1, 1, 0, {}},
        {"save and restore the cursor", "", 4, 6, ESC + "7" + ESC + "[20;20H" + ESC + "8x", 5, 6, 0,
         {{6, "    x"}}},
        {"save with a wrap pending saves the next row", "", 0, 0, eighty + ESC + "7" + ESC + "[9;9H" + ESC + "8", 0,
         1, 0, {}},
        {"ESC [ 30 B from row 2 scrolls once", "", 0, 1, "top" + ESC + "[30B", 3, 24, 0, {{0, "top"}, {1, ""}}},
        {"reverse index at the top scrolls down", "first", 0, 0, ESC + "M", 0, 0, 0, {{0, ""}, {1, "first"}}},
        {"insert mode shifts the rest right", "abcdef" + std::string(74, 'z') + "\r" + ESC + "[4h", 4, 0, "X", 5, 0,
         0, {{0, "abcdXef" + std::string(73, 'z')}}},
        {"delete characters", "abcdef", 1, 0, ESC + "[2P", 1, 0, 0, {{0, "adef"}}},
        {"delete characters near the end", std::string(80, 'q'), 77, 0, ESC + "[3P", 77, 0, 0,
         {{0, std::string(77, 'q')}}},
        {"insert lines", "r0\r\nr1\r\nr2", 0, 1, ESC + "[L", 0, 1, 0, {{0, "r0"}, {1, "r1"}, {2, "r2"}}},
        {"insert one line", "r0\r\nr1\r\nr2", 0, 1, ESC + "[1L", 0, 1, 0, {{0, "r0"}, {1, ""}, {2, "r1"}, {3, "r2"}}},
        {"delete one line", "r0\r\nr1\r\nr2", 0, 1, ESC + "[1M", 0, 1, 0, {{0, "r0"}, {1, "r2"}, {2, ""}}},
        {"delete more lines than remain", "r0\r\nr1\r\nr2", 0, 1, ESC + "[99M", 0, 1, 0, {{0, "r0"}, {1, ""}}},
        {"ESC [ 0 M does nothing", "r0\r\nr1\r\nr2", 0, 1, ESC + "[0M", 0, 1, 0, {{1, "r1"}}},
        {"insert lines outside the region do nothing", ESC + "[5;10r" + "x", 0, 1, ESC + "[2L", 0, 1, 0,
         {{4, "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left behind, such as autowrap switched off or a narrowed
        // region.
        reset_state();
        clear_current_screen();
        feed(c.setup);
        // Assigned after the setup, because setup text and a region change both move the cursor.
        Current_Pos_X = static_cast<std::int16_t>(c.x);
        Current_Pos_Y = static_cast<std::int16_t>(c.y);
        // A setup of 80 characters leaves a wrap pending. Without this, "delete characters near
        // the end" would act on the next row.
        Current_At_80 = 0;
        feed(c.input);
        // Every input must leave the interpreter outside a sequence, with nothing still being
        // collected.
        EXPECT_EQ(Inside_ESC, 0);
        EXPECT_EQ(Current_Pos_X, c.cursor_x);
        EXPECT_EQ(Current_Pos_Y, c.cursor_y);
        EXPECT_EQ(Current_At_80, c.at_80);
        for (const auto& [row, text] : c.rows) EXPECT_EQ(row_trimmed(row), text) << "row " << row;
    }
}

TEST_F(Stream, LineFeedsScrollTheRegionOnly) {
    // A full screen in red; a line feed at the bottom scrolls and brings in a default-coloured row.
    feed(ESC + "[31m");
    for (int r = 0; r < 25; ++r) {
        feed(std::string(1, static_cast<char>('A' + r)));
        // No line feed follows the last letter, so 'A' to 'Y' fill rows 0 to 24 without scrolling.
        if (r < 24) feed("\r\n");
    }
    // 'A' is lost and each other row moves up one. The new row has colour 7 although red is still
    // the current colour, while 'Y' takes its red along to row 23.
    feed("\n");
    EXPECT_EQ(Current_Pos_Y, 24);
    EXPECT_EQ(row_trimmed(0), "B");
    EXPECT_EQ(row_trimmed(23), "Y");
    EXPECT_EQ(row_trimmed(24), "");
    EXPECT_EQ(current_color[24][0], 7);
    EXPECT_EQ(current_color[23][0], 1);

    // With the region 5..10, a line feed on row 10 scrolls rows 5..10 only.
    clear_current_screen();
    feed(ESC + "[5;10r");
    // Setting a region moves the cursor to the first column of its top row.
    EXPECT_EQ(Current_Pos_X, 0);
    EXPECT_EQ(Current_Pos_Y, 4);
    Current_Pos_Y = 0;
    feed("top");
    Current_Pos_Y = 5;
    // The carriage return is needed because assigning the row leaves the column where the previous
    // text ended.
    feed("\rfive");
    Current_Pos_Y = 9;
    // Row index 9 is the region's bottom: "five" moves from 5 to 4 and "ten" from 9 to 8, while
    // "top" on row 0 lies outside and stays.
    feed("\rten\n");
    EXPECT_EQ(Current_Pos_Y, 9);
    EXPECT_EQ(row_trimmed(0), "top");
    EXPECT_EQ(row_trimmed(4), "five");
    EXPECT_EQ(row_trimmed(8), "ten");
    EXPECT_EQ(row_trimmed(9), "");

    // Below the region, the last row does not scroll.
    Current_Pos_Y = 24;
    feed("\rlast\n");
    EXPECT_EQ(Current_Pos_Y, 24);
    EXPECT_EQ(row_trimmed(24), "last");

    // A wrap at the region's bottom scrolls the region.
    Current_Pos_Y = 9;
    Current_Pos_X = 0;
    // The 80 characters only fill the row and leave a wrap pending. It is the "v" that scrolls the
    // region, pushing the full row up to index 8.
    feed(std::string(80, 'w') + "v");
    EXPECT_EQ(Current_Pos_Y, 9);
    EXPECT_EQ(row_trimmed(8), std::string(80, 'w'));
    EXPECT_EQ(row_trimmed(9), "v");
}

TEST_F(Stream, ScrollRegionLimits) {
    struct Case {
        std::string seq;
        int top, bottom, line_mode;
    };
    // The top is limited to 1 up to the last usable row, and the bottom is then raised to the top
    // if it lies above it: 10;5 becomes 10;10. In line mode the last usable row is 24, so 25;25
    // becomes 24;24.
    const std::vector<Case> cases = {
        {"[5;10r", 5, 10, 0}, {"[10;5r", 10, 10, 0}, {"[0;99r", 1, 25, 0}, {"[-4;3r", 1, 3, 0},
        {"[30;40r", 25, 25, 0}, {"[1;25r", 1, 24, 1}, {"[25;25r", 24, 24, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seq);
        reset_state();
        Line_Mode = static_cast<std::int16_t>(c.line_mode);
        feed(ESC + c.seq);
        EXPECT_EQ(Scroll_Top, c.top);
        EXPECT_EQ(Scroll_Bottom, c.bottom);
        EXPECT_EQ(Current_Pos_Y, c.top - 1);
        Line_Mode = 0;
    }
    // ESC [ r changes nothing.
    reset_state();
    // Values other than the defaults, so that a sequence falling back to the full region or homing
    // the cursor would be noticed.
    Scroll_Top = 3;
    Current_Pos_Y = 7;
    feed(ESC + "[r");
    EXPECT_EQ(Scroll_Top, 3);
    EXPECT_EQ(Current_Pos_Y, 7);
}

TEST_F(Stream, ParametersFromTheCollectedText) {
    struct Case {
        const char* text;
        int result;
        std::vector<int> params;
    };
    // The result is the number of parameters, negative for a private sequence: "[?1;7" gives -2.
    // An empty field before a separator counts as 0, but nothing is counted after a final
    // separator, so "[;5" gives two and "[5;" one. Text without digits still gives one parameter,
    // 0. Values wrap to 16 bits: 70000 - 65536 = 4464.
    const std::vector<Case> cases = {
        {"", 1, {0}},          {"[", 1, {0}},       {"[5", 1, {5}},           {"[5;", 1, {5}},
        {"[;", 1, {0}},        {"[;5", 2, {0, 5}},  {"[?25", -1, {25}},       {"[?1;7", -2, {1, 7}},
        {"[1;31", 2, {1, 31}}, {"[-3", 1, {-3}},    {"[ 12x", 1, {12}},       {"[s", 1, {0}},
        {"[70000", 1, {4464}}, {"[;;;", 3, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::int16_t p[MAX_PARAMS];
        int n = strParam(c.text, p);
        // Stops at a wrong count, because p is not initialised and comparing entries that were not
        // filled in would mean nothing.
        ASSERT_EQ(n, c.result);
        for (std::size_t i = 0; i < c.params.size(); ++i) EXPECT_EQ(p[i], c.params[i]);
    }
    // Every field of a full buffer is kept.
    std::string many = "[" + std::string(78, ';');
    std::int16_t p[MAX_PARAMS];
    EXPECT_EQ(strParam(many.c_str(), p), 78);
}

TEST_F(Stream, OverlongSequencesStayInTheBuffer) {
    // None of these 352 bytes ends a sequence, so collecting goes on. The buffer stops filling at
    // ESC_CODE_SIZE - 1 characters, which leaves room for the terminating zero.
    feed(ESC + "[" + std::string(300, '1') + ";" + std::string(50, '2'));
    EXPECT_EQ(Inside_ESC, 1);
    EXPECT_EQ(std::strlen(ESC_Code), static_cast<std::size_t>(ESC_CODE_SIZE - 1));
    // The 'm' still ends the sequence although the buffer is full, and the X is then printed
    // normally.
    feed("mX");
    EXPECT_EQ(Inside_ESC, 0);
    EXPECT_EQ(row_trimmed(0), "X");
    // A second ESC is collected like any other byte.
    feed(ESC + ESC + "[2C");
    EXPECT_EQ(Inside_ESC, 0);
}

TEST_F(Stream, DeferredScrollsAreBatched) {
    Size_Y = 25;
    Max_Scroll_Lines = 5;
    for (int i = 1; i <= 6; ++i) {
        Scroll_Page(Main_hWnd, 1, 25);
        // The count goes 1, 2, 3, 4; the fifth request reaches Max_Scroll_Lines, the batch is
        // carried out and the count returns to 0. The sixth starts a new batch.
        EXPECT_EQ(Requested_Scroll_Amount, i == 5 ? 0 : i % 5) << "scroll " << i;
    }
    // A different region carries out the pending batch first.
    Scroll_Page(Main_hWnd, 1, 24);
    // One request for 1..25 was still waiting. The count is 1 and not 2, because requests for
    // different regions are not added together.
    EXPECT_EQ(Requested_Scroll_Amount, 1);
    EXPECT_EQ(Requested_Scroll_Bottom, 24);
    Scroll_Page(Main_hWnd, 1, 25);
    EXPECT_EQ(Requested_Scroll_Amount, 1);
    EXPECT_EQ(Requested_Scroll_Bottom, 25);
}

TEST_F(Stream, LineFeedsWithoutScrollForceARepaint) {
    Max_Scroll_Lines = 3;
    engine_test::paint_count = 0;
    WM_PAINTED = 1;  // as after a burst's first paint: marks only
    feed("\n\n\n");
    // Three line feeds from the top row only move the cursor, yet each is counted. The count may
    // reach the limit of 3; the next one starts it again from 0.
    EXPECT_EQ(Current_Recorded_Lines, 3);
    feed("\n");
    EXPECT_EQ(Current_Recorded_Lines, 0);
}

// The second call names another region, so it has to deal with the waiting batch while the window
// is minimized. The test depends on that call returning, and then finds only the new request
// waiting.
TEST_F(Stream, ScrollWhileMinimizedDoesNotHang) {
    Minimized_Main = 1;
    Scroll_Page(Main_hWnd, 1, 25);
    Scroll_Page(Main_hWnd, 1, 24);
    EXPECT_EQ(Requested_Scroll_Amount, 1);
    EXPECT_EQ(Requested_Scroll_Bottom, 24);
    Minimized_Main = 0;
}

TEST_F(Stream, ClearScreenLeavesTheCursor) {
    // Row 3, column 4 become Y 2 and X 3. Both differ from 0, so clearing that also homed the
    // cursor would fail.
    feed("hello" + ESC + "[3;4H");
    clear_current_screen();
    EXPECT_EQ(Current_Pos_X, 3);
    EXPECT_EQ(Current_Pos_Y, 2);
    for (int r = 0; r < SCREEN_ROWS; ++r) {
        EXPECT_EQ(row_text(r), std::string(80, ' '));
        EXPECT_EQ(current_color[r][40], 7);
    }
}

TEST_F(Stream, ColourTableFromContrast) {
    struct Case {
        int contrast, L, M;
    };
    // The expected values follow two straight lines that meet at contrast 50. Below it L is 1.6
    // and M 2.8 times the contrast, so 25 gives 40 and 70. Above it both climb to 255, so 75 lies
    // halfway: (80 + 255) / 2 gives 167 and (140 + 255) / 2 gives 197, rounded down.
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {25, 40, 70}, {50, 80, 140}, {75, 167, 197}, {100, 255, 255}}) {
        SCOPED_TRACE(c.contrast);
        Contrast_Value = static_cast<std::int16_t>(c.contrast);
        // -1 marks the default colours as not set, so reset_colors derives them from the contrast.
        // It has to be repeated for each case, because the call fills them in.
        Color_Fore_R = -1;
        reset_colors();
        // The mask removes the top byte, which holds the 2 checked below and is not part of the
        // colour.
        EXPECT_EQ(Color_Ref[7] & 0xFFFFFF, RGB(c.L, c.L, c.L));
        EXPECT_EQ(Color_Ref[8] & 0xFFFFFF, RGB(c.M, c.M, c.M));
        EXPECT_EQ(Color_Ref[9] & 0xFFFFFF, RGB(255, c.L, c.L));
        EXPECT_EQ(Color_Ref[12] & 0xFFFFFF, RGB(c.L, c.L, 255));
        EXPECT_EQ(Color_Ref[16] & 0xFFFFFF, RGB(c.L, c.L, c.L));
        EXPECT_EQ(Color_Ref[17] & 0xFFFFFF, RGB(0, 0, 0));
        EXPECT_EQ(Color_Ref[3] >> 24, 2u);
        EXPECT_EQ(Color_Fore_B, c.L);
        EXPECT_EQ(Color_Back_R, 0);
    }
    // Once set, the defaults no longer follow the contrast; set defaults are used as they are.
    Contrast_Value = 50;
    // The last case left the foreground at 255, so entry 16 stays white even though contrast 50
    // would give 80.
    reset_colors();
    EXPECT_EQ(Color_Ref[16] & 0xFFFFFF, RGB(255, 255, 255));
    // Only the low byte of a component counts: 0x1FF is used as 255.
    Color_Fore_R = 0x1FF;
    Color_Fore_G = 10;
    Color_Fore_B = 20;
    Color_Back_R = 1;
    Color_Back_G = 2;
    Color_Back_B = 3;
    reset_colors();
    EXPECT_EQ(Color_Ref[16] & 0xFFFFFF, RGB(255, 10, 20));
    EXPECT_EQ(Color_Ref[17] & 0xFFFFFF, RGB(1, 2, 3));
    for (HBRUSH b : hBrush) EXPECT_NE(b, nullptr);
}

}  // namespace
