// The clipboard dump and typed keys over a real loopback connection: the
// dump leaves in pieces of at most 50 bytes, one per timer tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/dump.h"
#include "input/line_editor.h"
#include "link/send.h"
#include "platform/keyboard.h"
#include "platform/message_queue.h"
#include "tests/app/scripted_host.h"
#include "tests/app/terminal_fixture.h"

namespace {

const char* kNetwork = "Default_Port=-1\n";

std::string letters(std::size_t n, char first) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
    return s;
}

// The amounts the host has received, each time it changed, until `total`.
std::vector<std::size_t> arrivals(TerminalFixture& t, ScriptedHost& host, std::size_t total) {
    std::vector<std::size_t> seen;
    t.pump(
        [&] {
            const std::size_t n = host.received().size();
            if (seen.empty() || seen.back() != n) seen.push_back(n);
            return n >= total;
        },
        5000, &host);
    return seen;
}

class DumpOverNetwork : public ::testing::Test {
protected:
    ScriptedHost host;
    TerminalFixture t{"127.0.0.1 " + std::to_string(host.port()), kNetwork};
    void SetUp() override {
        ASSERT_TRUE(t.pump([&] { return t.row(1) == "Connected"; }, 5000, &host)) << t.screen();
        ASSERT_EQ(Test_Mode, 0);
        host.clearReceived();
    }
    void TearDown() override {
        if (Line_Mode) stop_line_mode();  // the window leaves it as the host set it
        Dump_Reset();
    }
};

}  // namespace

TEST_F(DumpOverNetwork, PiecesOfFiftyOnePerTick) {
    const std::string text = letters(120, 'a');
    ASSERT_EQ(Dump_String(text.data(), static_cast<std::int32_t>(text.size())), 1);
    const std::vector<std::size_t> seen = arrivals(t, host, 120);
    EXPECT_EQ(host.received(), text);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 50, 100, 120}));
    EXPECT_EQ(Dump_Flag, 0);
}

TEST_F(DumpOverNetwork, LinesGoOutWithCrAlone) {
    const std::string text = "north\r\neast\r\nsouth\r\n";
    ASSERT_EQ(Dump_String(text.data(), static_cast<std::int32_t>(text.size())), 1);
    t.pump([&] { return host.received().size() >= 17; }, 5000, &host);
    EXPECT_EQ(host.received(), "north\reast\rsouth\r");
}

TEST_F(DumpOverNetwork, ASecondDumpIsAppended) {
    const std::string first = letters(80, 'a'), second = letters(100, 'A');
    ASSERT_EQ(Dump_String(first.data(), 80), 1);
    ASSERT_TRUE(t.pump([&] { return host.received().size() >= 50; }, 5000, &host));
    // 30 bytes of the first are still queued.
    ASSERT_EQ(Dump_Size - (Dump_Index - Dump_Buffer), 30);
    ASSERT_EQ(Dump_String(second.data(), 100), 1);
    EXPECT_EQ(Dump_Size, 130);
    const std::vector<std::size_t> seen = arrivals(t, host, 180);
    EXPECT_EQ(host.received(), first + second);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i] - seen[i - 1], 50u);
    // Too long a text is refused whole while the connection is idle.
    const std::string big(DUMP_LIMIT, 'x');
    EXPECT_EQ(Dump_String(big.data(), DUMP_LIMIT), 0);
    EXPECT_EQ(Dump_Flag, 0);
}

TEST_F(DumpOverNetwork, TypedKeysAndALineModeLine) {
    // Keys pressed in the window, as the toolkit delivers them (X11 key codes).
    const unsigned A = 38, SHIFT_L = 50, UP = 111, F1 = 67, RETURN = 36;
    SimulateKey(t.w, A, false);
    SimulateKey(t.w, A, true);
    SimulateKey(t.w, SHIFT_L, false);
    SimulateKey(t.w, A, false);
    SimulateKey(t.w, A, true);
    SimulateKey(t.w, SHIFT_L, true);
    SimulateKey(t.w, UP, false);
    SimulateKey(t.w, F1, false);
    ASSERT_TRUE(t.pump([&] { return host.received().size() >= 6; }, 3000, &host));
    EXPECT_EQ(host.received(), "aA\x1b[A\x80");
    // The host switches line mode on; the line goes out only with Return.
    host.send(std::string("\x0e\x18") + static_cast<char>(32 + 25));
    ASSERT_TRUE(t.pump([&] { return host.received().find("\nterm on\n") != std::string::npos; }, 3000, &host));
    ASSERT_NE(Line_Mode, 0);
    host.clearReceived();
    SimulateKey(t.w, A, false);
    SimulateKey(t.w, A, false);
    t.pump([] { return false; }, 100, &host);
    EXPECT_EQ(host.received(), "");
    SimulateKey(t.w, RETURN, false);
    ASSERT_TRUE(t.pump([&] { return host.received().size() >= 3; }, 3000, &host));
    EXPECT_EQ(host.received(), "aa\n");
}
