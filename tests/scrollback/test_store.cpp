// Scroll-back contents after streams through the interpreter.
#include "tests/engine_fixture.h"

namespace {

using engine_test::Terminal;

class Store : public Terminal {
protected:
    // A stored line is a fixed run of SCROLL_LINE_WIDTH characters, hence the explicit length. For
    // an all-blank line find_last_not_of gives npos, npos + 1 is 0, and the whole string is
    // erased.
    static std::string line(int n) {
        std::string s(scroll_buffer + n * SCROLL_LINE_WIDTH, SCROLL_LINE_WIDTH);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
};

TEST_F(Store, ReceivedTextFillsTheLines) {
    struct Case {
        const char* name;
        std::string input;
        int x, y;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"CR leaves no trace", "ab\r\nx", 1, 1, {"ab"}},
        {"85 characters carry 5 over", std::string(85, 'k'), 5, 1, {std::string(80, 'k')}},
        {"LF after exactly 80 ends a blank line", std::string(80, 'm') + "\n", 0, 2, {std::string(80, 'm'), ""}},
        {"escape sequences and colours leave no trace", "\033[31mred\033[0m \033[2Cx\n", 0, 1, {"red x"}},
        {"vertical tab and form feed end lines", "a\013b\014c", 1, 2, {"a", "b"}},
        {"tab and backspace leave no trace", "a\tb\bc\n", 0, 1, {"abc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with a new store and a reset terminal, so the expected buffer_x and
        // buffer_y count from 0.
        create_scroll_store();
        reset_state();
        clear_current_screen();
        feed(c.input);
        EXPECT_EQ(buffer_x, c.x);
        EXPECT_EQ(buffer_y, c.y);
        for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(line(static_cast<int>(i)), c.lines[i]) << i;
    }
}

TEST_F(Store, ControlBytesAreRecordedAsNumbers) {
    Update_Buffer('a');
    Update_Buffer(7);
    Update_Buffer(27);
    Update_Buffer(10);
    EXPECT_EQ(line(0), "a[7][27]");
    // A number that does not fit ends the line there.
    for (int i = 0; i < 78; ++i) Update_Buffer('z');
    // After 78 characters two cells remain, but "[31]" needs four: "[3" is kept, the rest is
    // dropped and not carried over, and the next line starts at column 0.
    Update_Buffer(31);
    EXPECT_EQ(line(1), std::string(78, 'z') + "[3");
    EXPECT_EQ(buffer_x, 0);
    EXPECT_EQ(buffer_y, 2);
}

// Once full, the start stays one slot ahead of the line being written, leaving 799 finished lines
// readable.
TEST_F(Store, TheRingWrapsAfter800Lines) {
    for (int i = 0; i < 800; ++i) {
        Update_Buffer(static_cast<unsigned char>('0' + i % 10));
        Update_Buffer(10);
    }
    EXPECT_EQ(buffer_full, 1);
    EXPECT_EQ(buffer_y, 0);
    EXPECT_EQ(buffer_start_y, 1);
    Update_Buffer('n');
    Update_Buffer(10);
    EXPECT_EQ(line(0), "n");
    EXPECT_EQ(buffer_y, 1);
    EXPECT_EQ(buffer_start_y, 2);
    // From 1 and 2, 798 line feeds bring buffer_y to 799 and the start to 800, which wraps to 0.
    for (int i = 0; i < 798; ++i) Update_Buffer(10);
    EXPECT_EQ(buffer_y, 799);
    EXPECT_EQ(buffer_start_y, 0);
}

TEST_F(Store, OnlyTheScrollRegionIsStored) {
    // A status line above the region is not stored.
    feed("\033[3;25r");
    feed("\033[1;1Hstatus\033[5;1Hin region\n");
    EXPECT_EQ(line(0), "in region");
    EXPECT_EQ(buffer_y, 1);
}

}  // namespace
