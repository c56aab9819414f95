// Hosts that misbehave, against the program on a real loopback socket: they
// die in the middle of a sequence, stall, flood, send NUL storms or split
// every sequence at every byte. The program must stay whole, keep its window
// answering and show what a well-behaved host would have shown.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/termwndproc.h"
#include "input/line_editor.h"
#include "link/network.h"
#include "link/send.h"
#include "link/serial.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "app/startup.h"
#include "render/paint.h"
#include "scrollback/store.h"
#include "terminal/interpreter.h"
#include "terminal/screen_model.h"
#include "tests/app/scripted_host.h"
#include "tests/app/terminal_fixture.h"

namespace {

const char* kNetwork = "Default_Port=-1\n";

std::string target(const ScriptedHost& host) { return "127.0.0.1 " + std::to_string(host.port()); }

bool connect(TerminalFixture& t, ScriptedHost& host) {
    return t.pump([&] { return host.connected() && t.screen().find("Connected") != std::string::npos; }, 5000,
                  &host);
}

// The shown cells: characters and colours of every row.
std::string cells() {
    std::string s;
    for (int r = 0; r < Size_Y; ++r) {
        s.append(reinterpret_cast<const char*>(current_char[r]), SCREEN_COLUMNS);
        s.append(reinterpret_cast<const char*>(current_color[r]), SCREEN_COLUMNS);
        s.append(reinterpret_cast<const char*>(current_status[r]), SCREEN_COLUMNS);
    }
    return s;
}

// How many cursor position reports ESC [ row ; column R a text holds.
int reports(const std::string& r) {
    int n = 0;
    for (std::size_t at = r.find("\x1b["); at != std::string::npos; at = r.find("\x1b[", at + 1)) {
        std::size_t end = r.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && end > at + 2 && r[end] == 'R') ++n;
    }
    return n;
}

// The longest time one round of the message pump took while `until` waited.
struct Watch {
    qint64 longest = 0;
    bool pump(TerminalFixture& t, ScriptedHost& host, const std::function<bool()>& until, int ms) {
        QElapsedTimer clock, round;
        clock.start();
        while (clock.elapsed() < ms) {
            round.start();
            host.poll();
            if (until()) return true;
            PumpMessagesFor(5);
            longest = std::max(longest, round.elapsed());
            if (t.ended()) break;
        }
        host.poll();
        return until();
    }
};

// AddressSanitizer holds freed memory back in its quarantine, so the resident
// size tells nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeans = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSizeMeans = false;
#else
constexpr bool kResidentSizeMeans = true;
#endif
#else
constexpr bool kResidentSizeMeans = true;
#endif

long resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

TEST(HostFaults, AHostThatDiesInTheMiddleOfSomethingEndsTheCopyCleanly) {
    struct Case {
        const char* what;
        std::string tail;
        bool reset;
    };
    const std::vector<Case> cases = {
        {"an orderly close mid-escape", "\x1b", false},
        {"an orderly close mid-CSI", "\x1b[12;4", false},
        {"an orderly close mid-Telnet command", "\xff\xfd", false},
        {"an orderly close mid-subnegotiation", "\xff\xfa\x18\x01", false},
        {"an orderly close mid-VTZL cursor command", "\x14%", false},
        {"an orderly close mid-picture", "\x0e\x0e" + std::string(100, '0'), false},
        {"a reset mid-stream", "more text without its line end", true},
        {"a reset mid-escape", "\x1b[3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedHost host;
        TerminalFixture t(target(host), kNetwork);
        ASSERT_TRUE(connect(t, host)) << t.screen();
        host.send("before\r\n" + c.tail);
        ASSERT_TRUE(t.pump([&] { return t.screen().find("before") != std::string::npos; }, 3000, &host));
        t.pump([] { return false; }, 50, &host);
        if (c.reset) host.reset();
        else host.close();
        ASSERT_TRUE(t.pump([&] { return t.ended(); }, 5000, &host)) << t.screen();
        EXPECT_NE(t.screen().find("before"), std::string::npos) << t.screen();
        EXPECT_EQ(Test_Mode, 1);
    }
}

TEST(HostFaults, AStallingHostLeavesTheWindowAnswering) {
    ScriptedHost host;
    TerminalFixture t(target(host), kNetwork);
    ASSERT_TRUE(connect(t, host));
    host.send("one\r\n\x1b[1;3");  // and then nothing for two seconds, mid-sequence
    Watch watch;
    watch.pump(t, host, [] { return false; }, 2000);
    // The window still handles what reaches it: a right click sends its LF.
    host.clearReceived();
    SendMessage(t.w, WM_RBUTTONDOWN, 0, 0);
    ASSERT_TRUE(watch.pump(t, host, [&] { return host.received() == "\n"; }, 3000));
    host.send("1mtwo\r\n");
    ASSERT_TRUE(watch.pump(t, host, [&] { return t.screen().find("two") != std::string::npos; }, 3000));
    EXPECT_NE(t.screen().find("one"), std::string::npos);
    EXPECT_LT(watch.longest, 1000) << "one round of the message loop took " << watch.longest << " ms";
}

TEST(HostFaults, EverySplitOfSequencesAndTelnetCommandsGivesTheScreenOfTheWholeStream) {
    // Colour and cursor sequences, a Telnet option and a subnegotiation, an
    // IAC IAC data byte and a status request, with text between them.
    // VTZL colour and cursor commands, and a status request, with text
    // between them.
    const std::string stream = std::string("\x1b[1;31mred\x1b[0m \xff\xfd\x18go\x1b[5;10Hhere\xff\xfa\x18\x01\xff\xf0") +
                               "\x1b[2Kx\xff\xff" + "y\x1b[6n\x1b[?25l\x1b[44mblue\x1b[m\x0e" + "4vt\x14%*Hzl\x0e ok";
    const std::string clear = "\x1b[0m\x1b[2J\x1b[H";
    const std::string done = "\x1b[6n";  // its answer tells that everything before it was handled

    ScriptedHost host;
    TerminalFixture t(target(host), kNetwork);
    ASSERT_TRUE(connect(t, host));
    auto run = [&](const std::vector<std::string>& pieces, std::string* screen, std::string* answers) {
        host.clearReceived();
        host.send(clear);
        for (const std::string& p : pieces) {
            host.send(p);
            t.pump([] { return false; }, 15, &host);  // each piece read on its own
        }
        host.send(done);
        bool answered = t.pump([&] { return reports(host.received()) == 2; }, 3000, &host);
        *screen = cells();
        *answers = host.received();
        return answered;
    };
    std::string whole_screen, whole_answers;
    ASSERT_TRUE(run({stream}, &whole_screen, &whole_answers)) << host.received();
    ASSERT_NE(whole_answers.find("\xff\xfc\x18"), std::string::npos);  // the Telnet answers came
    for (std::size_t at = 1; at < stream.size(); ++at) {
        SCOPED_TRACE("split after byte " + std::to_string(at));
        std::string screen, answers;
        ASSERT_TRUE(run({stream.substr(0, at), stream.substr(at)}, &screen, &answers)) << host.received();
        EXPECT_EQ(screen, whole_screen) << t.screen();
        EXPECT_EQ(answers, whole_answers);
    }
}

TEST(HostFaults, NulStormsNeverReachTheScreen) {
    ScriptedHost host;
    TerminalFixture t(target(host), kNetwork);
    ASSERT_TRUE(connect(t, host));
    std::string storm;
    for (int i = 0; i < 200; ++i) storm += std::string(1000, '\0') + static_cast<char>('a' + i % 26);
    host.sendLater("\x1b[2J\x1b[H" + storm + "\r\n");
    std::string expected;
    for (int i = 0; i < 200; ++i) expected += static_cast<char>('a' + i % 26);
    ASSERT_TRUE(t.pump([&] { return t.row(2) == expected.substr(160); }, 20000, &host)) << t.screen();
    EXPECT_EQ(t.row(0), expected.substr(0, 80));
    EXPECT_EQ(t.row(1), expected.substr(80, 80));
    // NULs around a Telnet command: the command is answered, the NULs vanish.
    host.clearReceived();
    host.send(std::string(300, '\0') + "\xff\xfd\x18" + std::string(300, '\0') + "z");
    ASSERT_TRUE(t.pump([&] { return t.row(3) == "z"; }, 3000, &host)) << t.screen();
    ASSERT_TRUE(t.pump([&] { return host.received() == "\xff\xfc\x18"; }, 3000, &host));
}

TEST(HostFaults, AFloodWithoutALineEndKeepsTheScreenAndMemoryBounded) {
    ScriptedHost host;
    TerminalFixture t(target(host), kNetwork);
    ASSERT_TRUE(connect(t, host));
    const long before = resident_kib();
    // Over the socket, with the painter: long enough to wrap a few thousand times.
    std::string flood;
    for (int i = 0; flood.size() < (1u << 18); ++i) flood += "word" + std::to_string(i % 1000) + " ";
    host.sendLater(flood + "END");
    ASSERT_TRUE(t.pump([&] { return host.pendingOutput() == 0 && t.screen().find("END") != std::string::npos; },
                       120000, &host))
        << t.screen();
    EXPECT_GE(buffer_y, 0);
    // Then 50 MB into the receive entry while the window is minimized (so
    // nothing is painted and every scroll waits), in line mode so that the
    // trigger line collects it too: nothing may grow or overflow with it.
    SendMessage(t.w, WM_COMMAND, 123, 0);  // line mode on
    IO_String(t.w, "\x1b[H");                // the cursor off the editor's row
    SendMessage(t.w, WM_SIZE, SIZE_MINIMIZED, 0);
    const std::string block(1 << 16, 'q');
    for (int i = 0; i < 50 * 16; ++i)
        for (unsigned char c : block) IO_Stream(t.w, c);
    EXPECT_GE(Requested_Scroll_Amount, 0);
    EXPECT_LE(Requested_Scroll_Amount, std::max<int>(Size_Y, Max_Scroll_Lines));
    SendMessage(t.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(802, 453));
    PumpPendingMessages();
    if (kResidentSizeMeans) {
        EXPECT_LT(resident_kib() - before, 40 * 1024) << "the resident size grew with a line of 50 MB";
    }
    host.send("\r\nafter\r\n");
    ASSERT_TRUE(t.pump([&] { return t.screen().find("after") != std::string::npos; }, 5000, &host)) << t.screen();
    EXPECT_EQ(t.row(1), std::string(80, 'q'));
}

TEST(HostFaults, AProxyThatNeverAnswersIsToldTheTargetAndCanBeLeft) {
    ScriptedHost proxy;
    TerminalFixture t("mud.example 4000",
                      std::string(kNetwork) + "Proxy_Addr=127.0.0.1\nProxy_Port=" + std::to_string(proxy.port()) + "\n");
    ASSERT_TRUE(connect(t, proxy)) << t.screen();
    // It sends nothing back, ever; the ticks go on and the target goes out.
    Watch watch;
    ASSERT_TRUE(watch.pump(
        t, proxy,
        [&] {
            t.tick();
            return proxy.received() == "mud.example 4000\n";
        },
        5000))
        << proxy.received();
    watch.pump(t, proxy, [] { return false; }, 500);
    EXPECT_LT(watch.longest, 1000);
    SendMessage(t.w, WM_COMMAND, 115, 0);  // Disconnect
    ASSERT_TRUE(t.pump([&] { return t.ended() || proxy.closedByPeer(); }, 5000, &proxy));
}

TEST(HostFaults, ASerialDeviceThatVanishesWhileOpenLeavesTheProgramRunning) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminals here";
    std::string device = ptsname(master);
    TerminalFixture t("", "Default_Port=1\nInit_String=\n");
    // Open the port again, with the user profile naming the pseudo-terminal.
    std::ofstream(t.dir + "/zentyl.ini", std::ios::app) << "[Ports]\nCOM1=" << device << "\n";
    Close_Comm_Link();
    Open_Comm_Link(t.w);
    ASSERT_GE(idComDev, 0) << t.screen();
    const char hello[] = "hello\r\n";
    ASSERT_EQ(write(master, hello, sizeof hello - 1), static_cast<ssize_t>(sizeof hello - 1));
    ASSERT_TRUE(t.pump(
        [&] {
            t.tick();
            return t.screen().find("hello") != std::string::npos;
        },
        3000))
        << t.screen();
    close(master);  // the far end goes away
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 40; ++i) {
        t.tick();
        PumpMessagesFor(5);
    }
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(IsWindow(t.w));
    // Typing still works and goes nowhere harmful.
    SendMessage(t.w, WM_CHAR, 'x', 0);
    t.tick(3);
    EXPECT_TRUE(IsWindow(t.w));
}
