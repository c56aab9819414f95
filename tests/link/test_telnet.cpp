// Telnet commands in, answers and screen lines out.
#include "tests/engine_fixture.h"

namespace {

using engine_test::Terminal;

// Feeds raw byte strings to the terminal through feed() and checks both outputs: the bytes sent
// back, read with sent(), and the text rows, read with row_trimmed(). The settings are globals
// such as Local_Echo, WINSOCK_DEBUG and DefCommPort, which a test sets before it feeds. Where one
// test feeds several inputs in turn, reset_state and clear_current_screen come between them.
class Telnet : public Terminal {};

// Takes numbers rather than a literal so that a zero byte counts: bytes({255, 253, 0}) is three
// bytes long.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s += static_cast<char>(b);
    return s;
}

TEST_F(Telnet, CommandsAreAnsweredAndCleanedFromTheStream) {
    struct Case {
        const char* name;
        std::string input;
        std::string answer;
        // A case that expects a change starts from the other value: 1 then 0 is a switch off, 0
        // then 0 means the command left echo alone.
        int echo_before, echo_after;
        std::string screen;  // row 0, trimmed
    };
    const std::vector<Case> cases = {
        {"DO TTYPE is declined", bytes({255, 253, 24}) + "ok", bytes({255, 252, 24}), 1, 1, "ok"},
        {"SB TTYPE SEND is answered with vt100", bytes({255, 250, 24, 1, 255, 240}) + "ok",
         bytes({255, 250, 24, 0, 'v', 't', '1', '0', '0', 255, 240, 10}), 1, 1, "ok"},
        {"a doubled IAC is one data byte", "a" + bytes({255, 255}) + "b", "", 1, 1, "a\xff" "b"},
        {"WILL ECHO turns local echo off", bytes({255, 251, 1}) + "x", "", 1, 0, "x"},
        {"DONT ECHO turns local echo off", bytes({255, 254, 1}), "", 1, 0, ""},
        {"DO ECHO changes nothing", bytes({255, 253, 1}), "", 0, 0, ""},
        {"WONT ECHO turns it on", bytes({255, 252, 1}), "", 0, 1, ""},
        {"GA turns it on", bytes({255, 249}), "", 0, 1, ""},
        {"an option of 26 or above turns it on", bytes({255, 253, 31}), "", 0, 1, ""},
        {"SGA is ignored", bytes({255, 251, 3}) + "s", "", 0, 0, "s"},
        {"DONT TTYPE is ignored", bytes({255, 254, 24}), "", 0, 0, ""},
        {"WILL BINARY is accepted silently", bytes({255, 251, 0}) + "b", "", 0, 0, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_state();
        clear_current_screen();
        Local_Echo = static_cast<std::int16_t>(c.echo_before);
        feed(c.input);
        EXPECT_EQ(sent(), c.answer);
        EXPECT_EQ(Local_Echo, c.echo_after);
        // Back at 0 even when the input ends on a command's last byte, so nothing is held over.
        EXPECT_EQ(telnet_count, 0);
        EXPECT_EQ(row_trimmed(0), c.screen);
    }
}

TEST_F(Telnet, UnknownCommandsAreShownByteByByte) {
    // DO BINARY does not end at its third byte: three data bytes go with it.
    feed(bytes({255, 253, 0}) + "abcdef");
    const char* expected[] = {"Unknown Telnet Recieve: xff:255", "Unknown Telnet Recieve: xfd:253",
                              "Unknown Telnet Recieve: x 0:  0", "Unknown Telnet Recieve: x61: 97",
                              "Unknown Telnet Recieve: x62: 98", "Unknown Telnet Recieve: x63: 99"};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(row_trimmed(r), expected[r]) << r;
    // The six bytes 255, 253, 0, a, b and c take a row each, so d is the first one shown as plain
    // text.
    EXPECT_EQ(row_trimmed(6), "def");
    EXPECT_EQ(sent(), "");

    // A two-byte command other than IAC IAC and GA takes four bytes with it.
    reset_state();
    clear_current_screen();
    feed(bytes({255, 241}) + "1234xy");
    EXPECT_EQ(row_trimmed(0), "Unknown Telnet Recieve: xff:255");
    EXPECT_EQ(row_trimmed(1), "Unknown Telnet Recieve: xf1:241");
    EXPECT_EQ(row_trimmed(6), "xy");
}

TEST_F(Telnet, NarrationOnlyWithDebugOn) {
    WINSOCK_DEBUG = 1;
    feed(bytes({255, 253, 24}) + bytes({255, 251, 1}) + bytes({255, 253, 31}));
    EXPECT_EQ(row_trimmed(0), "Request TELOPT_TTYPE");
    EXPECT_EQ(row_trimmed(1), "TELOPT_ECHO is off");
    EXPECT_EQ(row_trimmed(2), "TELOPT ignored");
    EXPECT_EQ(Current_Pos_X, 0);
    EXPECT_EQ(Current_Pos_Y, 3);
    // Of the three commands just the first is answered.
    EXPECT_EQ(sent(), bytes({255, 252, 24}));
}

TEST_F(Telnet, SerialConnectionsTakeByte255AsData) {
    DefCommPort = 1;
    Test_Mode = 1;  // no port behind it in this test
    feed(bytes({255, 253, 24}) + "z");
    EXPECT_EQ(telnet_count, 0);
    // On a network connection these three bytes are a command to decline; here each takes a cell,
    // which puts z in column 3.
    EXPECT_EQ(current_char[0][0], 255);
    EXPECT_EQ(current_char[0][1], 253);
    EXPECT_EQ(current_char[0][3], 'z');
}

}  // namespace
