// The program on the network, against a scripted host on a real loopback
// socket: what it shows, what it sends and when it ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/termwndproc.h"
#include "link/network.h"
#include "link/send.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "tests/app/scripted_host.h"
#include "tests/app/terminal_fixture.h"

namespace {

// Runs the terminal window against real sockets on the loopback address and checks the screen
// rows, the bytes the host received and the message boxes. A test usually creates its host first,
// because the host's port goes into the command line or setup text given to TerminalFixture. After
// that t.pump handles window messages and serves the host until a condition holds or the time runs
// out, returning whether it held. Some tests call the connect, send or address functions directly
// to look at a single step.
const char* kNetwork = "Default_Port=-1\n";

// rfind with position 0 can match at the start alone, which makes this a prefix test. "WinSock
// error 1100" therefore covers both 11001 and 11002.
bool boxSaying(const std::string& prefix) {
    for (int i = 0; i < MessageBoxCount(); ++i)
        if (std::string(MessageBoxAt(i)->text).rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(NetworkProgram, ConnectsShowsAndAnswersAndEndsWhenTheHostCloses) {
    ScriptedHost host;
    TerminalFixture t("127.0.0.1 " + std::to_string(host.port()), kNetwork);
    ASSERT_TRUE(t.pump([&] { return t.row(1) == "Connected"; }, 5000, &host)) << t.screen();
    EXPECT_EQ(t.row(0), "Address 127.0.0.1 port " + std::to_string(host.port()));
    EXPECT_TRUE(host.connected());
    EXPECT_EQ(Test_Mode, 0);

    // NUL bytes never reach the screen; the rest of the block does.
    host.send(std::string("hel\0lo", 6) + "\r\n");
    ASSERT_TRUE(t.pump([&] { return t.row(2) == "hello"; }, 3000, &host)) << t.screen();

    // Status requests and Telnet commands are answered through the send path.
    host.send("\x1b[6n");
    // "hello" stood on the third row and its CR LF moved the cursor on, so the report names row 4,
    // column 1.
    ASSERT_TRUE(t.pump([&] { return host.received().find("\x1b[4;1R") != std::string::npos; }, 3000, &host))
        << host.received();
    // The next checks compare everything received, so earlier replies must be cleared first.
    host.clearReceived();
    host.send("\x1b[c");
    ASSERT_TRUE(t.pump([&] { return host.received() == "\x1b[?6c"; }, 3000, &host)) << host.received();
    host.clearReceived();
    host.send("\xff\xfd\x18");  // DO TTYPE
    // 0xFC is the Telnet WONT: the option itself is declined.
    ASSERT_TRUE(t.pump([&] { return host.received() == "\xff\xfc\x18"; }, 3000, &host));
    host.clearReceived();
    host.send(std::string("\xff\xfa\x18\x01\xff\xf0", 6));  // SB TTYPE SEND IAC SE
    // The reply is IAC SB TTYPE, a zero byte for IS, "vt100", IAC SE and a line feed: 4 + 5 + 2 +
    // 1 = 12 bytes. The length is given because the text contains a NUL.
    ASSERT_TRUE(t.pump([&] { return host.received() == std::string("\xff\xfa\x18\0vt100\xff\xf0\n", 12); }, 3000,
                       &host));

    // Typed text goes out (a right click sends one LF).
    host.clearReceived();
    SendMessage(t.w, WM_RBUTTONDOWN, 0, 0);
    ASSERT_TRUE(t.pump([&] { return host.received() == "\n"; }, 3000, &host));

    // A copy started with a command line ends when its connection closes.
    host.close();
    ASSERT_TRUE(t.pump([&] { return t.ended(); }, 5000, &host)) << t.screen();
    // The screen text can still be read after the program has ended.
    EXPECT_NE(t.screen().find("Connection closed."), std::string::npos);
    EXPECT_EQ(Test_Mode, 1);
}

TEST(NetworkProgram, AnEmptyPartOfADottedAddressCountsAsZero) {
    ScriptedHost host;
    TerminalFixture t("127..0.1 " + std::to_string(host.port()), kNetwork);
    ASSERT_TRUE(t.pump([&] { return t.row(1) == "Connected"; }, 5000, &host)) << t.screen();
    // The address is shown with the empty part filled in, so 127..0.1 reaches the loopback host.
    EXPECT_EQ(t.row(0), "Address 127.0.0.1 port " + std::to_string(host.port()));
    EXPECT_TRUE(host.connected());
}

TEST(NetworkProgram, ARefusedPortShowsItsErrorBoxAndEnds) {
    RefusingPort refusing;
    TerminalFixture t("127.0.0.1 " + std::to_string(refusing.port), kNetwork);
    ASSERT_TRUE(t.pump([&] { return boxSaying("WinSock error"); }, 5000));
    EXPECT_STREQ(MessageBoxAt(MessageBoxCount() - 1)->text, "WinSock error 10061: Connection refused\n");
    EXPECT_STREQ(MessageBoxAt(MessageBoxCount() - 1)->caption, "Error");
    // The box's Disconnect closes the socket as the host would have.
    ASSERT_TRUE(t.pump([&] { return t.ended(); }, 5000));
}

TEST(NetworkProgram, AFailedLookupShowsTheResolversError) {
    TerminalFixture t("no-such-host.invalid 4000", kNetwork);
    // The name ending in .invalid is reserved and cannot resolve. Resolvers may take long to say
    // so, hence the 15 seconds, and may report either of two errors.
    ASSERT_TRUE(t.pump([&] { return boxSaying("WinSock error 1100"); }, 15000));
    std::string text = MessageBoxAt(MessageBoxCount() - 1)->text;
    EXPECT_TRUE(text == "WinSock error 11001: Host not found\n" ||
                text == "WinSock error 11002: Non-authoritative host not found\n")
        << text;
}

TEST(NetworkProgram, AHostPartLongerThan49CharactersIsRefusedWithoutALookup) {
    // Fifty characters is the shortest host part that is refused.
    TerminalFixture t(std::string(50, 'a') + " 23", kNetwork);
    ASSERT_TRUE(t.pump([&] { return boxSaying("WinSock error"); }, 3000));
    EXPECT_STREQ(MessageBoxAt(0)->text, "WinSock error 11001: Host not found\n");
    // No lookup may be left marked as running, since none was started.
    EXPECT_EQ(WinSockGetHostByName, 0);
}

TEST(NetworkProgram, BytesQueuedWhileConnectingGoOutAfterTheConnectUpTo4000) {
    ScriptedHost host;
    TerminalFixture t("127.0.0.1 " + std::to_string(host.port()), kNetwork);
    // Start the connection by hand so that nothing is handled in between.
    Auto_Timer = -1;
    WinSock_Auto_Connect(t.w);
    // While this flag is set the connection is still being made, and output has to wait in the
    // queue.
    ASSERT_EQ(Wait_For_Connect, 1);
    std::string text;
    // The repeating alphabet would reveal bytes that were lost or out of order, which a single
    // repeated letter would not.
    for (int i = 0; i < 4100; ++i) text += static_cast<char>('a' + i % 26);
    Output_String(text.c_str(), static_cast<int>(text.size()));
    // Of the 4100 bytes the first 4000 are kept and the last 100 are dropped.
    EXPECT_EQ(Winsock_Output_Length, 4000);
    ASSERT_TRUE(t.pump([&] { return host.received().size() >= 4000; }, 5000, &host));
    // The condition is never true, so this waits the full 200 ms and gives surplus bytes time to
    // show up.
    t.pump([] { return false; }, 200, &host);
    EXPECT_EQ(host.received(), text.substr(0, 4000));
}

TEST(NetworkProgram, TheSendStepDrainsAtMost100BytesPerEvent) {
    ScriptedHost host;
    TerminalFixture t("127.0.0.1 " + std::to_string(host.port()), kNetwork);
    ASSERT_TRUE(t.pump([&] { return t.row(1) == "Connected"; }, 5000, &host));
    std::string text(250, 'x');
    // Queue without posting, then run single send events by hand.
    Output_String(text.c_str(), 250);
    EXPECT_EQ(Winsock_Output_Length, 250);
    // Calling the handler directly makes one event one step: 250 bytes become 150, then 50, then
    // 0. Winsock_Send_Full stays 1 while a rest is waiting.
    WinSock_Event(t.w, Sock, FD_WRITE);
    EXPECT_EQ(Winsock_Output_Length, 150);
    EXPECT_EQ(Winsock_Send_Full, 1);
    WinSock_Event(t.w, Sock, FD_WRITE);
    WinSock_Event(t.w, Sock, FD_WRITE);
    EXPECT_EQ(Winsock_Output_Length, 0);
    EXPECT_EQ(Winsock_Send_Full, 0);
    ASSERT_TRUE(t.pump([&] { return host.received().size() == 250; }, 3000, &host));
}

TEST(NetworkProgram, TheProxyIsToldTheCommandLine15TicksAfterConnected) {
    ScriptedHost proxy;
    std::string setup = std::string(kNetwork) + "Proxy_Addr=127.0.0.1\nProxy_Port=" + std::to_string(proxy.port()) + "\n";
    TerminalFixture t("mud.example.org 4000", setup);
    ASSERT_TRUE(t.pump([&] { return t.row(1) == "Connected"; }, 5000, &proxy)) << t.screen();
    EXPECT_EQ(t.row(0), "Proxy address 127.0.0.1 port " + std::to_string(proxy.port()));
    // The countdown starts at 15 on connecting; up to two ticks may pass before the pump returns,
    // so 13 to 15 is accepted.
    EXPECT_LE(timer_proxy, 15);
    EXPECT_GE(timer_proxy, 13);
    // Nothing may go out before the countdown ends, even though the connection already stands.
    EXPECT_EQ(proxy.received(), "");
    ASSERT_TRUE(t.pump([&] { return !proxy.received().empty(); }, 5000, &proxy));
    EXPECT_EQ(timer_proxy, 0);
    EXPECT_EQ(proxy.received(), "mud.example.org 4000\n");
}

// The directory section of a setup file with entries named Alpha, Beta, ...
std::string directory(const std::vector<int>& ports) {
    // There are three names, so a caller may pass at most three ports.
    static const char* names[] = {"Alpha", "Beta", "Gamma"};
    std::string s = "[Dialing_Directory]\nDial_Total=" + std::to_string(ports.size()) + "\n";
    for (std::size_t i = 0; i < ports.size(); ++i) {
        std::string k = std::to_string(i);
        s += "Dial_Name_" + k + "=" + names[i] + "\nDial_Number_" + k + "=127.0.0.1\nDial_Port_" + k + "=" +
             std::to_string(ports[i]) + "\n";
    }
    return s;
}

TEST(NetworkProgram, DialOnStartupConnectsToTheSelectedEntryCountedFromOne) {
    struct Case {
        int entries, selected;  // Default_Dial = -selected
    };
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(testing::Message() << c.entries << " entries, entry " << c.selected);
        // Hosts are held by pointer, so they stay in place while the vector grows.
        std::vector<std::unique_ptr<ScriptedHost>> hosts;
        std::vector<int> ports;
        for (int i = 0; i < c.entries; ++i) {
            hosts.push_back(std::make_unique<ScriptedHost>());
            ports.push_back(hosts.back()->port());
        }
        std::string setup = std::string(kNetwork) + "Default_Dial=" + std::to_string(-c.selected) + "\n" + directory(ports);
        TerminalFixture t("", setup);
        // Default_Dial counts from one and the vector from zero: -2 selects hosts[1].
        ScriptedHost& wanted = *hosts[c.selected - 1];
        // Dialing on startup waits for the 31st tick, so the ticks are given here at once.
        t.tick(31);
        ASSERT_TRUE(t.pump(
            [&] {
                // All hosts are served, not just the wanted one, so that a connection to the wrong
                // entry would be noticed below.
                for (auto& h : hosts) h->poll();
                return t.row(1) == "Connected";
            },
            5000))
            << t.screen();
        EXPECT_EQ(t.row(0), "Address 127.0.0.1 port " + std::to_string(wanted.port()));
        for (int i = 0; i < c.entries; ++i) EXPECT_EQ(hosts[i]->connected(), i == c.selected - 1) << "entry " << i + 1;
    }
}

TEST(NetworkProgram, TheProxyIsToldTheSelectedEntryAndNothingWhenTheEntryIsMissing) {
    {
        ScriptedHost proxy;
        std::string setup = std::string(kNetwork) + "Proxy_Addr=127.0.0.1\nProxy_Port=" + std::to_string(proxy.port()) +
                            "\nDefault_Dial=-2\n" + directory({4000, 5000});
        TerminalFixture t("", setup);
        t.tick(31);
        ASSERT_TRUE(t.pump([&] { return !proxy.received().empty(); }, 5000, &proxy)) << t.screen();
        // Entry 2 is Beta with port 5000. The proxy gets the entry's address and port in the same
        // form as a command line.
        EXPECT_EQ(proxy.received(), "127.0.0.1 5000\n");
    }
    {
        // Dial on Startup naming a position past the end: no target, so not even the proxy is looked up.
        ScriptedHost proxy;
        std::string setup = std::string(kNetwork) + "Proxy_Addr=127.0.0.1\nProxy_Port=" + std::to_string(proxy.port()) +
                            "\nDefault_Dial=-3\n" + directory({4000, 5000});
        TerminalFixture t("", setup);
        t.tick(31);
        // Waits the full half second, because the absence of a connection can be shown only by
        // giving it time to happen.
        t.pump([] { return false; }, 500, &proxy);
        EXPECT_FALSE(proxy.connected());
        EXPECT_EQ(t.screen().find("Connected"), std::string::npos) << t.screen();
        EXPECT_EQ(MessageBoxCount(), 0);
    }
}

TEST(NetworkProgram, TheTestModeShowsWhatWouldBeSent) {
    TerminalFixture t("", kNetwork);
    // Gives the startup time to connect if it were going to; with no target, Test_Mode must still
    // be 1.
    t.pump([] { return false; }, 200);
    ASSERT_EQ(Test_Mode, 1);
    // The text is shown up to its NUL, not by its count.
    Output_String("abc", 2);
    EXPECT_EQ(t.row(0).substr(0, 3), "abc");
}

// `kept` is the address expected in number_string and is compared only where `numerical` is 1.
struct AddressCase {
    const char* text;
    int numerical;
    const char* kept;
};

TEST(NetworkProgram, DottedAddressesAreRecognised) {
    // Leading blanks are skipped and a following word is cut off. A part may be empty, as in
    // 1..2.3, but may not exceed 255 or have four digits, so 0001 fails although its value is 1.
    // Three or five parts are refused.
    const AddressCase cases[] = {
        {"10.0.0.1", 1, "10.0.0.1"}, {" 10.0.0.1 word", 1, "10.0.0.1"}, {"1.2.3.4.5", 0, ""},
        {"256.1.1.1", 0, ""},        {"1.2.3", 0, ""},                   {"mud.example.org", 0, ""},
        {"1..2.3", 1, "1..2.3"},     {"0001.2.3.4", 0, ""},
    };
    for (const AddressCase& c : cases) {
        // Cleared before each case, so that an address kept from the case before cannot pass for a
        // new result.
        number_string[0] = 0;
        EXPECT_EQ(is_numerical_address(c.text), c.numerical) << c.text;
        if (c.numerical) {
            EXPECT_STREQ(number_string, c.kept);
        }
    }
    EXPECT_EQ(is_numerical_address(nullptr), 0);
    EXPECT_EQ(is_numerical_address(std::string(80, '1').c_str()), 0);
}

TEST(NetworkProgram, ErrorBoxTexts) {
    TerminalFixture t("", kNetwork);
    // Boxes from creating the window are dropped, so the three below have the indices 0 to 2.
    MessageBoxClearRecords();
    CWinSockErrorBox(10054, nullptr);
    CWinSockErrorBox(12345, nullptr);
    CWinSockErrorBox(20013, nullptr);  // a system error with no WinSock counterpart
    ASSERT_EQ(MessageBoxCount(), 3);
    EXPECT_STREQ(MessageBoxAt(0)->text, "WinSock error 10054: Connection reset by peer\n");
    EXPECT_STREQ(MessageBoxAt(1)->text, "Not a WinSock error\n");
    EXPECT_STREQ(MessageBoxAt(2)->text, "Not a WinSock error\n");
}

}  // namespace
