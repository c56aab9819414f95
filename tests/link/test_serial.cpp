// The serial link through the modem emulator on a pseudo-terminal: the user
// profile maps COM1 to the emulator's port, and a loopback TCP listener plays
// the host the emulator dials into.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "config/dialing.h"
#include "link/serial.h"
#include "platform/comm.h"
#include "platform/comm_internal.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "tests/modem_emulator_process.h"
#include "tests/vtzl_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each test gets its own temporary directory, holding the profile and the emulator's port. The
// emulator runs only in tests that call start_modem(); the others work without a device. The link
// settings are globals shared by the whole process, so SetUp gives them known values and TearDown
// puts the port, timer and profile path back.
class SerialLink : public vtzl_test::TerminalWindow {
protected:
    void SetUp() override {
        TerminalWindow::SetUp();
        // mkdtemp writes the final name over the X's, so it needs a writable array and not a
        // literal.
        char dir_template[] = "/tmp/zentyl-serial-test.XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir = dir_template;
        profile = dir + "/zentyl.ini";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the profile path is set. COM2 points into a directory that does not exist, which makes
        // opening it fail predictably.
        std::ofstream(profile) << "[Ports]\nCOM1=" << dir << "/modem\nCOM2=" << dir << "/missing/tty\n";
        saved_profile = UserProfilePath();
        SetUserProfilePath(profile.c_str());
        // Message boxes are answered automatically, so an error cannot stall the test, and they
        // are recorded for the checks on count and text.
        MessageBoxAutoAnswer(true);
        MessageBoxClearRecords();

        DefCommPort = 1;
        Test_Mode = 0;
        Port_Swapped = 0;
        Comm_Port_Switched = 0;
        DISCONNECTING = 0;
        // -1 means that no hang-up is running; Start_Hangup sets 0 and each tick counts up from
        // there.
        Hangup_Timer = -1;
        idComDev = -1;
        Baud_Rate = 19200;
        Bits_Per_Byte = 8;
        Parity = 0;
        Stop_Bits = 0;
        Software_Flow_Control = 0;
        Hardware_Flow_Control_CTS = 0;
        Hardware_Flow_Control_DSR = 0;
        std::strcpy(Init_String, "at&f&c1&d2");
        std::strcpy(Dial_String, "atdt");
        std::strcpy(Hangup_String, "ath");
        // The sign carries meaning: -n dials entry n at start-up, n merely selects it, and 0 is no
        // entry.
        Default_Dial = 0;
        remove_all_dialing_names();
    }

    void TearDown() override {
        // Closes the device directly. Close_Comm_Link would also send the modem its exit text.
        if (idComDev >= 0) CloseComm(idComDev);
        idComDev = -1;
        remove_all_dialing_names();
        Default_Dial = 0;
        DefCommPort = -1;
        DISCONNECTING = 0;
        Hangup_Timer = -1;
        MessageBoxAutoAnswer(false);
        SetUserProfilePath(saved_profile.c_str());
        std::string cleanup = "rm -rf '" + dir + "'";
        if (std::system(cleanup.c_str()) != 0) ADD_FAILURE() << "cleanup";
        TerminalWindow::TearDown();
    }

    void start_modem() {
        if (!ModemEmulatorProcess::available()) GTEST_SKIP() << "no modem emulator built";
        ASSERT_TRUE(modem.start(dir)) << "the emulator made no port";
    }
    std::string modem_log() { return modem.log(); }
    bool modem_received(const std::string& want) { return modem.received(want); }

    // Joins the rows with line feeds and without trailing blanks. A text that wraps from one row
    // to the next is therefore not found by a search.
    static std::string screen() {
        std::string s;
        for (int row = 0; row < Size_Y; ++row) s += row_trimmed(row) + "\n";
        return s;
    }

    // Polls the port as the timer does until the screen shows `text`.
    static bool screen_shows(const std::string& text, int ms = 3000) {
        for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
            Poll_Comm(Main_hWnd);
            if (screen().find(text) != std::string::npos) return true;
            // Lets window messages run between polls and keeps the loop from spinning.
            PumpMessagesFor(10);
        }
        return false;
    }

    // Returns once count bytes have arrived, the time is up or the connection ends. The result may
    // be shorter than count, or longer when one recv brings more, so callers compare the whole
    // string.
    std::string host_receive(std::size_t count, int ms = 3000) {
        std::string got;
        char buffer[512];
        for (auto end = Clock::now() + std::chrono::milliseconds(ms); got.size() < count && Clock::now() < end;) {
            // The terminal runs on this same thread, so its messages need a turn here while the
            // test waits on the socket.
            PumpMessagesFor(2);
            pollfd p{modem.host, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            ssize_t n = recv(modem.host, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    bool host_sees_hang_up(int ms = 3000) {
        char c;
        pollfd p{modem.host, POLLIN, 0};
        // A recv of 0 bytes is the orderly end of a TCP connection. Unread data would make this
        // false, so the host has to have read everything first.
        return poll(&p, 1, ms) > 0 && recv(modem.host, &c, 1, 0) == 0;
    }

    static std::string title() {
        char text[128];
        GetWindowText(Main_hWnd, text, sizeof text);
        return text;
    }

    std::string dir, profile, saved_profile;
    ModemEmulatorProcess modem;
};

TEST_F(SerialLink, InitStringGoesToTheModemAtCreation) {
    start_modem();
    Open_Comm_Link(Main_hWnd);
    ASSERT_GE(idComDev, 0);
    EXPECT_EQ(MessageBoxCount(), 0);
    // The terminal adds "\n\r" to the init string, LF before CR, as it does for dial and hang-up
    // commands.
    EXPECT_TRUE(modem_received("at&f&c1&d2\n\r")) << modem_log();
    EXPECT_TRUE(screen_shows("OK")) << screen();
    EXPECT_NE(screen().find("at&f&c1&d2"), std::string::npos);  // the modem's echo
}

TEST_F(SerialLink, LineSettingsReachThePort) {
    start_modem();
    Baud_Rate = 14400;
    Bits_Per_Byte = 7;
    Parity = 2;
    // Stop_Bits holds a choice and not the DCB value: 1 here reads back as TWOSTOPBITS.
    Stop_Bits = 1;
    Software_Flow_Control = 1;
    Init_Comm(1);
    ASSERT_GE(idComDev, 0);
    EXPECT_EQ(MessageBoxCount(), 0);
    DCB dcb;
    // In this interface 0 means success, unlike the Win32 function of the same name.
    ASSERT_EQ(GetCommState(idComDev, &dcb), 0);
    EXPECT_EQ(dcb.BaudRate, 14400u);
    // A pseudo-terminal keeps eight bits without parity whatever it is told,
    // so the character size and parity cannot be read back here.
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.fParity, 1u);
    EXPECT_EQ(dcb.fOutX, 1u);
    EXPECT_EQ(dcb.fInX, 1u);
    EXPECT_EQ(dcb.XonLim, 80);
    EXPECT_EQ(dcb.XoffLim, 8000);
    EXPECT_EQ(dcb.fNull, 1u);
    EXPECT_EQ(dcb.fBinary, 1u);
}

TEST_F(SerialLink, DialHostTextHangUpAndExit) {
    start_modem();
    add_dialing_name("Home BBS", "5551234", 1);
    // Entry 1, marked for dialling at start-up. The name goes into the window title and the number
    // after the dial string.
    Default_Dial = -1;
    Open_Comm_Link(Main_hWnd);
    ASSERT_TRUE(screen_shows("OK"));
    // Collects every byte the modem should have seen so far. Each step adds its part, so the
    // comparisons also catch anything sent out of turn.
    std::string expected = "at&f&c1&d2\n\r";

    Auto_Dial(Main_hWnd, 1);
    expected += "atdt 5551234\n\r";
    EXPECT_TRUE(modem_received(expected)) << modem_log();
    EXPECT_EQ(title(), "Zentyl:  Home BBS");
    EXPECT_TRUE(screen_shows("CONNECT 14400")) << screen();
    // The emulator dials into the listener, so the connection has to be accepted before the test
    // can send as the host.
    ASSERT_TRUE(modem.accept_host());

    const char welcome[] = "Welcome aboard\r\n";
    ASSERT_EQ(send(modem.host, welcome, sizeof welcome - 1, 0), static_cast<ssize_t>(sizeof welcome - 1));
    EXPECT_TRUE(screen_shows("Welcome aboard")) << screen();
    Output_String("look\r", 5);
    EXPECT_EQ(host_receive(5), "look\r");
    expected += "look\r";

    // The escape needs a second of silence before it.
    PumpMessagesFor(1100);
    // A scroll region left by the host must not outlive the call. Any value other than 1 shows
    // that Start_Hangup resets it.
    Scroll_Top = 3;
    Start_Hangup(Main_hWnd);
    expected += "+++";
    EXPECT_EQ(DISCONNECTING, 1);
    EXPECT_EQ(Hangup_Timer, 0);
    EXPECT_EQ(title(), "Zentyl");
    EXPECT_EQ(Scroll_Top, 1);
    EXPECT_TRUE(modem_received(expected)) << modem_log();
    // These ticks leave the modem in silence after "+++", which the escape needs before a command
    // is accepted. The hang-up string goes out on the next tick, and the log check in between
    // shows that nothing went early.
    for (int tick = 1; tick <= HANGUP_TICKS; ++tick) Hangup_Tick(Main_hWnd);
    EXPECT_EQ(DISCONNECTING, 1);
    EXPECT_EQ(modem_log(), expected);
    Hangup_Tick(Main_hWnd);  // the 61st
    expected += "ath\n\r";
    EXPECT_EQ(DISCONNECTING, 0);
    EXPECT_EQ(Hangup_Timer, -1);
    EXPECT_TRUE(modem_received(expected)) << modem_log();
    EXPECT_TRUE(host_sees_hang_up());

    Close_Comm_Link();
    // The exit text is fixed and separate from Hangup_String: it ends in "ath0" where the
    // configured string is "ath". It is sent even though the call is already down.
    expected += "+++\n\rath0\n\r";
    EXPECT_EQ(idComDev, -1);
    EXPECT_TRUE(modem_received(expected)) << modem_log();
}

TEST_F(SerialLink, TheModemPacesBytesAtThePortsRate) {
    start_modem();
    // A byte takes ten bits on the line, counting start and stop bits, so 1200 baud carries 120
    // bytes a second. The CONNECT text still says 14400 and does not set the pace.
    Baud_Rate = 1200;  // 120 bytes a second
    add_dialing_name("Slow", "1", 1);
    Default_Dial = -1;
    Init_Comm(1);
    ASSERT_GE(idComDev, 0);
    Auto_Dial(Main_hWnd, 1);
    ASSERT_TRUE(screen_shows("CONNECT 14400")) << screen();
    ASSERT_TRUE(modem.accept_host());
    std::string text(110, 'x');
    text += "END";
    ASSERT_EQ(send(modem.host, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    auto start = Clock::now();
    ASSERT_TRUE(screen_shows("END", 5000)) << screen();
    // 113 bytes at 120 a second: not much under a second, however fast the machine.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(800));
}

TEST_F(SerialLink, HangUpTimerStandsStillWhileSettingsChanged) {
    Hangup_Timer = 0;
    Port_Swapped = 1;
    // 100 ticks are more than the 61 that finish a hang-up, so a timer that was merely slow would
    // still show here.
    for (int tick = 0; tick < 100; ++tick) Hangup_Tick(Main_hWnd);
    EXPECT_EQ(Hangup_Timer, 0);
    Port_Swapped = 0;
}

TEST_F(SerialLink, NoExitTextWhenTheSettingsChanged) {
    start_modem();
    Open_Comm_Link(Main_hWnd);
    ASSERT_TRUE(modem_received("at&f&c1&d2\n\r"));
    // Marks the close as part of a change of settings, which suppresses the exit text.
    Comm_Port_Switched = -1;
    Close_Comm_Link();
    EXPECT_EQ(idComDev, -1);
    // Missing output cannot be polled for, so the test allows stray bytes time to reach the log
    // before comparing it.
    PumpMessagesFor(200);
    EXPECT_EQ(modem_log(), "at&f&c1&d2\n\r");
}

TEST_F(SerialLink, LineErrorsShowTheirTextAndDropTheRead) {
    start_modem();
    Init_Comm(1);
    ASSERT_GE(idComDev, 0);
    struct Case {
        WORD error;
        const char* shown;  // nullptr: nothing
    };
    // A text belongs to one error bit. Overrun and framing together match no entry, so nothing is
    // shown, yet the bytes of that read are still dropped.
    const Case cases[] = {
        {CE_OVERRUN, "Character Overrun."},
        {CE_FRAME, "Hardware detected a framing error."},
        {CE_OVERRUN | CE_FRAME, nullptr},  // several bits: no text
    };
    for (const Case& c : cases) {
        clear_current_screen();
        // With the cursor at the origin, an error text has to appear in row 0, where the check
        // looks.
        Current_Pos_X = Current_Pos_Y = 0;
        // The modem echoes a command and answers; wait until it has all arrived.
        Output_String("at\r", 3);
        COMSTAT status;
        for (auto end = Clock::now() + std::chrono::seconds(3); Clock::now() < end; PumpMessagesFor(5)) {
            GetCommError(idComDev, &status);
            // The echo "at\r" is 3 bytes and the answer "\r\nOK\r\n" is 6, together 9. Waiting for
            // all of them puts the whole answer into the one read that the error spoils.
            if (status.cbInQue >= 9) break;
        }
        ASSERT_GE(status.cbInQue, 9u);
        // Set after the wait loop, because the GetCommError calls in it would otherwise pick the
        // error up before Poll_Comm does.
        comm_internal::Find(idComDev)->error = c.error;
        int n = Poll_Comm(Main_hWnd);
        // The return value counts the bytes taken from the port, even though none of them reach
        // the screen.
        EXPECT_GE(n, 9) << c.error;
        if (c.shown) EXPECT_EQ(row_trimmed(0), c.shown) << c.error;
        else EXPECT_EQ(row_trimmed(0), "") << c.error;
        EXPECT_EQ(screen().find("OK"), std::string::npos) << "the bytes of the read are dropped";
    }

    // A pending error also shows when the send path asks whether output waits.
    clear_current_screen();
    Current_Pos_X = Current_Pos_Y = 0;
    comm_internal::Find(idComDev)->error = CE_TXFULL;
    // The answer is still 0, no output waiting. The error text is a side effect of asking the
    // driver for its status.
    EXPECT_EQ(is_send_wait(), 0);
    EXPECT_EQ(row_trimmed(0), "Transmission queue full.");
}

TEST_F(SerialLink, ErrorTextsForEachDriverWord) {
    // The last four rows give an empty string: 10 is 2 and 8 combined, 0 is no error, 32 has no
    // text, and -1 has all bits set.
    const std::pair<int, const char*> cases[] = {
        {1, "Receive queue overflow.\n"},       {2, "Character Overrun.\n"},
        {4, "Parity Error.\n"},                 {8, "Hardware detected a framing error.\n"},
        {16, "Hardware detected a break condition.\n"}, {256, "Transmission queue full.\n"},
        {512, "Parallel time-out.\n"},          {1024, "I/O error.\n"},
        {2048, "Parallel device not selected.\n"}, {4096, "Parallel out of paper.\n"},
        {32768, "Mode not supported.\n"},       {10, ""}, {0, ""}, {32, ""}, {-1, ""},
    };
    for (const auto& [word, text] : cases) EXPECT_STREQ(Error2String(word), text) << word;
}

// An unsupported port number fails quietly, without a message box. Polling, the send check and
// closing must all accept a negative device, and the running modem's empty log shows that its port
// was not used instead.
TEST_F(SerialLink, PortFiveOpensNothing) {
    start_modem();
    DefCommPort = 5;
    Open_Comm_Link(Main_hWnd);
    EXPECT_LT(idComDev, 0);
    EXPECT_EQ(MessageBoxCount(), 0);
    EXPECT_EQ(Poll_Comm(Main_hWnd), 0);
    EXPECT_EQ(is_send_wait(), 0);
    Close_Comm_Link();
    PumpMessagesFor(200);
    EXPECT_EQ(modem_log(), "");
    EXPECT_EQ(screen().find("at&f"), std::string::npos);
}

TEST_F(SerialLink, PortThatCannotBeOpenedIsReportedAndHoldsNothing) {
    DefCommPort = 2;
    Open_Comm_Link(Main_hWnd);
    EXPECT_LT(idComDev, 0);
    ASSERT_EQ(MessageBoxCount(), 1);
    // The message names the port, its mapped device, the step that failed and the system's reason,
    // so a wrong profile entry can be told from a missing device.
    std::string expected = "COM2 (" + dir + "/missing/tty): OpenComm failed: No such file or directory";
    EXPECT_STREQ(MessageBoxAt(0)->text, expected.c_str());
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    EXPECT_EQ(Poll_Comm(Main_hWnd), 0);
    Output_String("dropped", 7);  // nowhere to go, and nothing on the screen
    EXPECT_EQ(row_trimmed(0), "");
    Close_Comm_Link();
}

TEST_F(SerialLink, SettingsThePortRefusesAreReportedWithTheStep) {
    start_modem();
    // Opening succeeds and the refusal comes when the settings are applied, so the message names
    // SetCommState, not OpenComm.
    Bits_Per_Byte = 9;
    Init_Comm(1);
    ASSERT_EQ(MessageBoxCount(), 1);
    std::string expected = "COM1 (" + dir + "/modem): SetCommState failed: the device does not take this byte size";
    EXPECT_STREQ(MessageBoxAt(0)->text, expected.c_str());
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
}

TEST_F(SerialLink, DialTitleCarriesTheInstanceNumber) {
    // Test mode shows what would be sent instead of sending it.
    Test_Mode = 1;
    add_dialing_name("Alpha", "111", 1);
    add_dialing_name("Beta", "2223333", 1);
    // Picks the second entry. The last argument of Auto_Dial is the instance number: 3 appears in
    // the title, whereas 1 in the dialling test above adds no number.
    Default_Dial = -2;
    Auto_Dial(Main_hWnd, 3);
    EXPECT_EQ(title(), "Zentyl 3:  Beta");
    EXPECT_EQ(row_trimmed(0), "atdt 2223333");
    Default_Dial = 2;  // selected, but not for start-up
    // Clears the title left by the first call, so an unchanged title shows that the second call
    // dialled nothing.
    SetWindowText(Main_hWnd, "Zentyl");
    Auto_Dial(Main_hWnd, 1);
    EXPECT_EQ(title(), "Zentyl");
}

}  // namespace
