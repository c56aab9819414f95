// What the sequences do: erasing, colours and attributes, modes, reset and
// the answers sent back to the host.
#include "tests/engine_fixture.h"

namespace {

using engine_test::Terminal;

const std::string ESC = "\033";

class Actions : public Terminal {
protected:
    // Writes the three arrays directly, so the cursor, current colour and modes are untouched.
    // Character 'x', colour 12 and status 1 all differ from what the erasing tests expect of a
    // cleared cell, so a cell that was missed, or cleared by mistake, shows up in each array.
    static void fill_screen() {
        for (int r = 0; r < 25; ++r)
            for (int k = 0; k < 80; ++k) {
                current_char[r][k] = 'x';
                current_color[r][k] = 12;
                current_status[r][k] = 1;
            }
    }
    // Row and columns count from 0 and both ends are included; a range with from greater than to
    // is vacuously true.
    static bool cells_are(int row, int from, int to, int ch, int color, int status) {
        for (int k = from; k <= to; ++k)
            if (current_char[row][k] != ch || current_color[row][k] != color || current_status[row][k] != status)
                return false;
        return true;
    }
};

TEST_F(Actions, EraseInDisplay) {
    // From the cursor row down, whole rows, in colour 0; the cursor stays.
    fill_screen();
    // Positions in the sequence count from 1, so this is row index 4, column index 9. Row 3 is
    // therefore the last one that must survive.
    feed(ESC + "[5;10H" + ESC + "[J");
    EXPECT_TRUE(cells_are(3, 0, 79, 'x', 12, 1));
    for (int r = 4; r < 25; ++r) EXPECT_TRUE(cells_are(r, 0, 79, 32, 0, 0)) << r;
    EXPECT_EQ(Current_Pos_X, 9);
    EXPECT_EQ(Current_Pos_Y, 4);

    fill_screen();
    // The cursor is still on row index 4, so rows 0 to 4 go entirely, including the part of row 4
    // to the right of the cursor.
    feed(ESC + "[1J");
    for (int r = 0; r <= 4; ++r) EXPECT_TRUE(cells_are(r, 0, 79, 32, 0, 0)) << r;
    EXPECT_TRUE(cells_are(5, 0, 79, 'x', 12, 1));

    // 2: the whole screen in the default colours, and the full region again.
    fill_screen();
    // The region has to be set before the cursor is placed, because setting it moves the cursor to
    // the region's first row.
    feed(ESC + "[3;7r" + ESC + "[5;10H" + ESC + "[2J");
    for (int r = 0; r < 25; ++r) EXPECT_TRUE(cells_are(r, 0, 79, 32, 7, 0)) << r;
    EXPECT_EQ(Scroll_Top, 1);
    EXPECT_EQ(Scroll_Bottom, 25);
    EXPECT_EQ(Current_Pos_X, 9);
    EXPECT_EQ(Current_Pos_Y, 4);

    // Other values and private forms change nothing.
    fill_screen();
    feed(ESC + "[3J" + ESC + "[-1J" + ESC + "[?2J");
    for (int r = 0; r < 25; ++r) EXPECT_TRUE(cells_are(r, 0, 79, 'x', 12, 1)) << r;
}

TEST_F(Actions, EraseInLine) {
    struct Case {
        std::string seq;
        int from, to;
    };
    // The range 1 to 0 is empty, so for the unknown value 7 no column counts as erased.
    for (const Case& c : std::vector<Case>{{"[K", 9, 79}, {"[0K", 9, 79}, {"[1K", 0, 9}, {"[2K", 0, 79}, {"[7K", 1, 0}}) {
        SCOPED_TRACE(c.seq);
        fill_screen();
        // Red on blue, as colour byte 129.
        feed(ESC + "[2;10H" + ESC + "[31;44m" + ESC + c.seq);
        // The foreground sits in the low bits and the background is shifted up by five: 1 + (4 <<
        // 5) = 129.
        EXPECT_EQ(Current_Pos_Color, 129);
        for (int k = 0; k < 80; ++k) {
            bool erased = k >= c.from && k <= c.to;
            EXPECT_EQ(current_char[1][k], erased ? 32 : 'x') << k;
            EXPECT_EQ(current_color[1][k], erased ? 129 : 12) << k;
        }
        EXPECT_EQ(Current_Pos_X, 9);
        EXPECT_TRUE(cells_are(0, 0, 79, 'x', 12, 1));
        feed(ESC + "[m");
    }
}

TEST_F(Actions, DeleteCharactersTakeTheLastColumnsColour) {
    for (int k = 0; k < 80; ++k) {
        current_char[0][k] = static_cast<std::uint8_t>('a' + k % 26);
        // The last column alone has colour 33, the other cells have 7 and the current colour below
        // is 2, so the colour of the blanks tells which of the three was used.
        current_color[0][k] = k == 79 ? 33 : 7;
    }
    feed(ESC + "[32m");
    // Three deletions from column index 77 use up the rest of the row, so columns 77 to 79 are all
    // blanks that were brought in.
    Current_Pos_X = 77;
    feed(ESC + "[3P");
    for (int k = 77; k < 80; ++k) {
        EXPECT_EQ(current_char[0][k], 32);
        EXPECT_EQ(current_color[0][k], 33);
    }
    EXPECT_EQ(Current_Pos_X, 77);
    // Writing a character still uses the current colour 2, so the deletion has not changed it.
    feed("z");
    EXPECT_EQ(current_color[0][77], 2);
}

TEST_F(Actions, InsertAndDeleteLinesKeepTheColoursOfTheirRows) {
    for (int r = 0; r < 25; ++r) {
        // Each row carries its own letter and a colour equal to its index, so any cell shows after
        // a shift which row it came from.
        std::memset(current_char[r], 'a' + r, 80);
        std::memset(current_color[r], r, 80);
    }
    Current_Pos_Y = 2;
    // Two rows go in at index 2: the old row 2 ('c') moves to 4, the old row 22 ends up last, and
    // the old rows 23 and 24 drop out. The new rows take colour 2 from the cursor's row.
    feed(ESC + "[2L");
    EXPECT_EQ(row_text(2), std::string(80, ' '));
    EXPECT_EQ(current_color[2][0], 2);
    EXPECT_EQ(current_color[3][0], 2);
    EXPECT_EQ(current_char[4][0], 'c');
    EXPECT_EQ(current_char[24][0], 'a' + 22);

    feed(ESC + "[3M");
    EXPECT_EQ(current_char[2][0], 'a' + 3);  // the old row 3 came up from row 5
    EXPECT_EQ(row_text(24), std::string(80, ' '));
    EXPECT_EQ(current_color[22][0], 22);  // the bottom row's colour before the deletion
    EXPECT_EQ(current_color[24][0], 22);
}

TEST_F(Actions, SelectGraphicRendition) {
    struct Case {
        // One or more sequences joined by '|', each without its ESC, which the loop below adds.
        std::string seqs;
        int color, status;
    };
    // Bold adds 8 and the background counts 32 times: 1;31 gives 8 + 1 = 9, 44 then 33 gives 4 *
    // 32 + 3 = 131, and reversing the default 7 gives 7 * 32 = 224. Bold after reverse is expected
    // to give 0, not 232. In the status, 4 alone gives 1 and a following 5 makes it 3.
    const std::vector<Case> cases = {
        {"[1;31m", 9, 0},
        {"[31;1m", 9, 0},
        {"[44m|[33m", 131, 0},
        {"[7m", 224, 0},
        {"[7m|[1m", 0, 0},
        {"[31;44;1;4;5m|[m", 7, 0},
        {"[4m|[5m", 7, 3},
        {"[1m|[32m", 10, 0},
        {"[45m|[0;36m", 6, 0},
        {"[?31m", 7, 0},
        {"[22;24;27;39;49;99;-31m", 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seqs);
        feed(ESC + "[m");
        std::string s = c.seqs;
        // Cuts off and feeds one piece per separator; the piece after the last separator is fed
        // below the loop. "[4m|[5m" thus arrives as two sequences, which checks that attributes
        // carry over from one to the next.
        for (std::size_t at; (at = s.find('|')) != std::string::npos;) {
            feed(ESC + s.substr(0, at));
            s = s.substr(at + 1);
        }
        feed(ESC + s);
        EXPECT_EQ(Current_Pos_Color & 255, c.color);
        EXPECT_EQ(Current_Pos_Status, c.status);
    }
    feed(ESC + "[m");
    EXPECT_EQ(cursor_bold, 0);
    EXPECT_EQ(cursor_reverse, 0);
    // Characters take the colour and status in force when they are written.
    feed(ESC + "[1;4;33;41mQ");
    // Bold yellow is 8 + 3 = 11, and the red background adds 1 * 32.
    EXPECT_EQ(current_color[0][0], 11 + 32);
    EXPECT_EQ(current_status[0][0], 1);
}

TEST_F(Actions, Modes) {
    feed(ESC + "[4h");
    EXPECT_EQ(AutoInsert, 1);
    feed(ESC + "[4l" + ESC + "[20h");
    EXPECT_EQ(AutoInsert, 0);
    EXPECT_EQ(AutoCR, 1);
    // ANSICursorKeys runs opposite to the mode: setting ?1 makes it 0, and a reset leaves it at 1.
    feed(ESC + "[?1h" + ESC + "[?7l");
    EXPECT_EQ(ANSICursorKeys, 0);
    EXPECT_EQ(AutoWrap, 0);
    // The 7 takes effect although it is not the first parameter, and the 25 disturbs nothing. The
    // two forms without '?' that follow must not reach the private modes, so AutoWrap stays 1 and
    // ANSICursorKeys stays 0.
    feed(ESC + "[?1;7;25h" + ESC + "[7l" + ESC + "[1h");
    EXPECT_EQ(ANSICursorKeys, 0);
    EXPECT_EQ(AutoWrap, 1);
    EXPECT_EQ(AutoInsert, 0);
}

TEST_F(Actions, ResetRestoresModesAndScreen) {
    // Moves every mode, the attributes and the region away from their defaults, so that each check
    // after the reset can fail.
    feed(ESC + "[?7l" + ESC + "[20h" + ESC + "[4h" + ESC + "[?1h" + ESC + "[1;7;4;31m" + ESC + "[5;9r");
    feed(ESC + "[3;3H" + ESC + "7" + "text");
    feed(ESC + "c");
    EXPECT_EQ(AutoWrap, 1);
    EXPECT_EQ(AutoCR, 0);
    EXPECT_EQ(AutoInsert, 0);
    EXPECT_EQ(ANSICursorKeys, 1);
    EXPECT_EQ(Current_Pos_X, 0);
    EXPECT_EQ(Current_Pos_Y, 0);
    EXPECT_EQ(Current_Pos_Color, 7);
    EXPECT_EQ(Current_Pos_Status, 0);
    EXPECT_EQ(cursor_bold + cursor_reverse, 0);
    EXPECT_EQ(Scroll_Top, 1);
    EXPECT_EQ(Scroll_Bottom, 25);
    EXPECT_EQ(row_trimmed(2), "");
    // The position saved by ESC 7 outlives the reset.
    EXPECT_EQ(Saved_X, 2);
    EXPECT_EQ(Saved_Y, 2);
}

TEST_F(Actions, AnswersToTheHost) {
    struct Case {
        std::string seq, answer;
    };
    // The position report counts from 1, row first. The private and plain forms are not
    // interchangeable: [5n and [?15n are answered, [?6n and [15n are not, and Z is answered only
    // without the bracket.
    const std::vector<Case> cases = {
        {"[6n", "\033[3;10R"}, {"[c", "\033[?6c"}, {"Z", "\033[?6c"}, {"[0c", "\033[?6c"},
        {"[5n", "\033[0n"},     {"[?15n", "\033[?13n"}, {"[7n", ""},      {"[?6n", ""},
        {"[15n", ""},           {"[?6c", ""},           {"[Z", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seq);
        feed(ESC + "[3;10H");
        // Discards output left from before, so the comparison sees this case's answer alone.
        sent();
        feed(ESC + c.seq);
        EXPECT_EQ(sent(), c.answer);
    }
}

TEST_F(Actions, TestModeShowsAnswersWithoutLooping) {
    Test_Mode = 1;
    // In test mode an answer goes back into the interpreter instead of out to the host. The chain
    // ends there because the answer ESC [ ? 6 c is itself a private form that gets no answer.
    feed(ESC + "[c" + ESC + "Z" + "ok");
    EXPECT_EQ(Winsock_Output_Length, 0);
    EXPECT_EQ(Inside_ESC, 0);
    EXPECT_EQ(row_trimmed(0), "ok");
    // The position report comes back as a sequence ending in R, which goes on
    // collecting until the next named byte.
    feed(ESC + "[6n");
    EXPECT_EQ(Inside_ESC, 1);
    // "ok" left the cursor in row 1, column 3. The buffer holds the sequence without its ESC.
    EXPECT_STREQ(ESC_Code, "[1;3R");
    Test_Mode = 0;
}

}  // namespace
