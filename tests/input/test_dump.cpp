// The clipboard dump: what the queue takes and the pieces sent per tick.
#include <cstring>

#include "input_fixture.h"

using namespace input_test;

namespace {

// Checks the queue that sends pasted text to the host in small pieces. Dump_String filters and
// stores a text, and each call of Dump_Send_Step stands for one timer tick that sends at most 50
// characters. Dump_Flag stays set until the queue has run empty, which ticks_until_idle uses as
// its end condition. The pieces arrive in the fixture's list, so a test can check their sizes as
// well as the joined text.
class Dump : public Input {
protected:
    // Timer ticks until the queue is idle (at most `limit`), one entry of
    // `sent` per piece.
    int ticks_until_idle(int limit = 1000) {
        int n = 0;
        // The limit ends the loop if the queue never becomes idle, for example while the line is
        // blocked.
        while (Dump_Flag && n < limit) {
            Dump_Send_Step(nullptr);
            ++n;
        }
        return n;
    }
    // Dump_Index marks the next character to send, so its distance from the buffer's start is what
    // has gone: with 50 of 80 sent, 30 remain. An idle queue has no buffer and counts as 0.
    std::size_t unsent() const { return Dump_Buffer ? static_cast<std::size_t>(Dump_Size - (Dump_Index - Dump_Buffer)) : 0; }
};

}  // namespace

TEST_F(Dump, PiecesOfFifty) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> pieces;
    };
    // The lengths lie on and around the piece size. An empty text is accepted too: it raises the
    // flag, and the ticks then clear it without sending anything.
    const Case cases[] = {
        {120, {50, 50, 20}}, {50, {50}}, {51, {50, 1}}, {1, {1}}, {0, {}},
    };
    for (const Case& c : cases) {
        std::string text;
        // Cycling through the alphabet makes a lost or misplaced piece visible when the joined
        // text is compared.
        for (std::size_t i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
        sent.clear();
        ASSERT_EQ(Dump_String(text.data(), static_cast<std::int32_t>(text.size())), 1);
        EXPECT_EQ(Dump_Flag, 1);
        ticks_until_idle();
        std::vector<std::size_t> sizes;
        for (const std::string& s : sent) sizes.push_back(s.size());
        EXPECT_EQ(sizes, c.pieces) << c.length;
        EXPECT_EQ(all_sent(), text);
        EXPECT_EQ(Dump_Flag, 0);
        EXPECT_EQ(Dump_Buffer, nullptr);
        EXPECT_EQ(Dump_Index, nullptr);
        EXPECT_EQ(Dump_Size, 0);
    }
}

TEST_F(Dump, FilterKeepsPrintableCrAndTab) {
    const char text[] = "one\r\ntwo\r\nthree\t\x01\x7f\x80\xff.";
    ASSERT_EQ(Dump_String(text, sizeof text - 1), 1);
    ticks_until_idle();
    EXPECT_EQ(all_sent(), "one\rtwo\rthree\t.");
}

TEST_F(Dump, LimitCountsTheTextBeforeFiltering) {
    // One below the limit is the longest text that is accepted; a length equal to the limit is
    // refused.
    std::string text(DUMP_LIMIT - 1, 'x');
    EXPECT_EQ(Dump_String(text.data(), static_cast<std::int32_t>(text.size())), 1);
    EXPECT_EQ(Dump_Size, DUMP_LIMIT - 1);
    Dump_Reset();
    std::string lfs(DUMP_LIMIT, '\n');  // all dropped, still refused
    EXPECT_EQ(Dump_String(lfs.data(), static_cast<std::int32_t>(lfs.size())), 0);
    EXPECT_EQ(Dump_Flag, 0);
    EXPECT_EQ(Dump_String(nullptr, 3), 0);
    EXPECT_EQ(Dump_String("x", -1), 0);
    // A refused text leaves the running dump as it was.
    ASSERT_EQ(Dump_String("abc", 3), 1);
    EXPECT_EQ(Dump_String(text.data(), static_cast<std::int32_t>(text.size())), 0);
    EXPECT_EQ(Dump_Size, 3);
    EXPECT_EQ(unsent(), 3u);
}

TEST_F(Dump, SecondDumpIsAppended) {
    std::string first(80, 'a'), second(100, 'b');
    ASSERT_EQ(Dump_String(first.data(), 80), 1);
    Dump_Send_Step(nullptr);
    ASSERT_EQ(unsent(), 30u);
    ASSERT_EQ(Dump_String(second.data(), 100), 1);
    // The 50 characters already sent are dropped when the new text is joined: 30 left plus 100 new
    // makes 130.
    EXPECT_EQ(Dump_Size, 130);
    EXPECT_EQ(unsent(), 130u);
    ticks_until_idle();
    EXPECT_EQ(all_sent(), first + second);
    ASSERT_EQ(sent.size(), 4u);  // 50, then 50, 50, 30
    // The second piece runs across the seam, taking the last 30 of the first text and 20 of the
    // second.
    EXPECT_EQ(sent[1], std::string(30, 'a') + std::string(20, 'b'));
    // The limit counts only what is still unsent.
    std::string big(DUMP_LIMIT - 1 - 10, 'c');
    ASSERT_EQ(Dump_String("0123456789", 10), 1);
    // 10 waiting plus DUMP_LIMIT - 11 new makes DUMP_LIMIT - 1, which still fits. With 11 waiting,
    // as below, the sum reaches the limit and the text is refused.
    EXPECT_EQ(Dump_String(big.data(), static_cast<std::int32_t>(big.size())), 1);
    Dump_Reset();
    ASSERT_EQ(Dump_String("01234567890", 11), 1);
    EXPECT_EQ(Dump_String(big.data(), static_cast<std::int32_t>(big.size())), 0);
}

TEST_F(Dump, WaitsForTheLineAndAConnection) {
    ASSERT_EQ(Dump_String("hello", 5), 1);
    DefCommPort = 0;
    Dump_Send_Step(nullptr);
    EXPECT_TRUE(sent.empty());
    DefCommPort = -1;
    Winsock_Send_Full = 1;  // the socket cannot take more
    // A blocked tick must keep the text, because the later tick is expected to send all of it.
    Dump_Send_Step(nullptr);
    EXPECT_TRUE(sent.empty());
    Winsock_Send_Full = 0;
    Dump_Send_Step(nullptr);
    EXPECT_EQ(sent, std::vector<std::string>{"hello"});
    EXPECT_EQ(Dump_Flag, 0);
    Dump_Send_Step(nullptr);  // idle: nothing more
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(Dump, LocalEchoShowsThePieces) {
    clear_current_screen();
    Current_Pos_X = 0;
    Current_Pos_Y = 0;
    Local_Echo = 1;
    ASSERT_EQ(Dump_String("dumped", 6), 1);
    Dump_Send_Step(nullptr);
    EXPECT_EQ(std::memcmp(current_char[0], "dumped", 6), 0);
}
