// A serial setup run the way the program runs it: the terminal window opens
// the port of "Default_Port" (mapped by the user profile's "Ports" section to
// the modem emulator), sends the init string, dials at the 31st tick, shows
// what arrives, ignores input while hanging up, and hangs up at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "app/termwndproc.h"
#include "link/send.h"
#include "link/serial.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/app/terminal_fixture.h"
#include "tests/modem_emulator_process.h"

namespace {

std::string title(HWND w) {
    char buf[100];
    GetWindowText(w, buf, sizeof buf);
    return buf;
}

const char* const SERIAL_SETUP =
    "Default_Port=1\nDefault_Dial=-1\n"
    "[Dialing_Directory]\nDial_Total=1\nDial_Name_0=Home BBS\nDial_Number_0=5551234\nDial_Port_0=1\n";

class SerialProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ModemEmulatorProcess::available()) GTEST_SKIP() << "no modem emulator built";
        char tmpl[] = "/tmp/zentyl-modem-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_TRUE(modem.start(dir));
        ports = "[Ports]\nCOM1=" + modem.port_path() + "\n";
    }
    void TearDown() override {
        if (!dir.empty() && std::system(("rm -rf '" + dir + "'").c_str()) != 0) ADD_FAILURE() << "cleanup";
    }
    std::string dir, ports;
    ModemEmulatorProcess modem;
};

TEST_F(SerialProgram, InitAtCreationDialAtTick31HangUpAndExit) {
    std::string expected = "at&f&c1&d2\n\r";
    {
        TerminalFixture t("", SERIAL_SETUP, false, ports);
        ASSERT_TRUE(t.w);
        // The test gives the ticks itself, so that it can count them.
        KillTimer(t.w, TERMINAL_TIMER);
        EXPECT_EQ(MessageBoxCount(), 0);
        EXPECT_GE(idComDev, 0);
        EXPECT_TRUE(modem.received(expected)) << modem.log();
        PumpMessagesFor(100);  // the modem's echo and answer arrive

        t.tick(30);
        EXPECT_NE(t.screen().find("OK"), std::string::npos) << t.screen();
        EXPECT_EQ(modem.log(), expected);
        t.tick();
        expected += "atdt 5551234\n\r";
        EXPECT_TRUE(modem.received(expected)) << modem.log();
        EXPECT_EQ(title(t.w), "Zentyl:  Home BBS");
        ASSERT_TRUE(modem.accept_host());
        ASSERT_EQ(send(modem.host, "Hello there\r\n", 13, 0), 13);
        EXPECT_TRUE(t.pump([&] {
            t.tick();
            return t.screen().find("Hello there") != std::string::npos;
        })) << t.screen();
        EXPECT_NE(t.screen().find("CONNECT 14400"), std::string::npos);

        // A key goes to the modem while no hang-up runs.
        SendMessage(t.w, WM_KEYDOWN, 'A', 0x001E0001);
        SendMessage(t.w, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u));
        expected += "a";
        EXPECT_TRUE(modem.received(expected)) << modem.log();

        // Disconnect: the escape after a second of silence, then 61 ticks.
        PumpMessagesFor(1100);
        Start_Hangup(t.w);
        expected += "+++";
        EXPECT_TRUE(modem.received(expected)) << modem.log();
        SendMessage(t.w, WM_KEYDOWN, 'A', 0x001E0001);
        SendMessage(t.w, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u));
        SendMessage(t.w, WM_RBUTTONDOWN, 0, 0);
        t.tick(60);
        EXPECT_EQ(DISCONNECTING, 1);
        EXPECT_EQ(modem.log(), expected) << "keys and clicks do nothing while hanging up";
        t.tick();
        expected += "ath\n\r";
        EXPECT_EQ(DISCONNECTING, 0);
        EXPECT_TRUE(modem.received(expected)) << modem.log();
        EXPECT_EQ(title(t.w), "Zentyl");
    }
    expected += "+++\n\rath0\n\r";
    EXPECT_TRUE(modem.received(expected)) << modem.log();
    EXPECT_LT(idComDev, 0);
}

TEST_F(SerialProgram, ASecondCopyWithASerialSetupRefusesToRun) {
    {
        TerminalFixture t("", SERIAL_SETUP, false, ports, 1);
        EXPECT_TRUE(t.pump([&] { return t.ended(); }));
        ASSERT_EQ(MessageBoxCount(), 1);
        EXPECT_STREQ(MessageBoxAt(0)->text, "You may only run multiple instances with WinSock");
        EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    }
    PumpMessagesFor(200);
    EXPECT_EQ(modem.log(), "") << "the port is never opened, nothing is written";
    EXPECT_LT(idComDev, 0);
}

TEST_F(SerialProgram, APortThatCannotBeOpenedIsNamedAndTheWindowComesUpAnyway) {
    TerminalFixture t("", "Default_Port=2\n", false, "[Ports]\nCOM2=" + dir + "/no-such-tty\n");
    ASSERT_TRUE(t.w);
    EXPECT_TRUE(IsWindow(t.w));
    ASSERT_EQ(MessageBoxCount(), 1);
    std::string text = "COM2 (" + dir + "/no-such-tty): OpenComm failed: No such file or directory";
    EXPECT_STREQ(MessageBoxAt(0)->text, text.c_str());
    EXPECT_STREQ(MessageBoxAt(0)->caption, "Error");
    EXPECT_LT(idComDev, 0);
    t.tick(40);  // polling and the dial find no port and touch nothing
    EXPECT_FALSE(t.ended());
}

TEST_F(SerialProgram, PortFiveOpensNothing) {
    {
        TerminalFixture t("", "Default_Port=5\n", false, ports);
        ASSERT_TRUE(t.w);
        t.tick(40);
        EXPECT_LT(idComDev, 0);
        EXPECT_EQ(MessageBoxCount(), 0);
    }
    PumpMessagesFor(200);
    EXPECT_EQ(modem.log(), "");
}

}  // namespace
