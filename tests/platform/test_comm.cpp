// Serial ports on pseudo-terminal pairs: the port opens the terminal side
// through the resolver, the test plays the far end on the other side.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/comm.h"
#include "platform/message_queue.h"

namespace {

// Exercises the serial port calls against a pseudo-terminal instead of hardware. SetUp makes a
// pair, stores the terminal side's path in portPath and installs testResolver, so opening COM1
// lands on that path while the test reads and writes farEnd. The resolver is a plain function
// without a context argument, which is why the path is shared here. The SerialPortNames tests run
// without the fixture and expect the default device paths, so whoever installs a resolver has to
// put nullptr back.
std::string portPath;
std::string testResolver(int number) { return number == 1 ? portPath : std::string(); }

class SerialPort : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[128];
        // TearDown still runs after a skip or a failed assertion here, so it tests each descriptor
        // before closing it.
        if (openpty(&farEnd, &terminal, name, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminals here";
        portPath = name;
        SetCommPortResolver(testResolver);
        id = OpenComm("COM1", 8096, 8096);
        ASSERT_GE(id, 0) << GetCommOpenFailure();
    }
    void TearDown() override {
        if (id >= 0) CloseComm(id);
        if (farEnd >= 0) close(farEnd);
        if (terminal >= 0) close(terminal);
        SetCommPortResolver(nullptr);
    }
    // The settings the network-less program makes: its rate and format,
    // binary, NUL bytes dropped.
    void configure(bool dropNul) {
        // Reading the state first fills in the port's Id, which SetCommState uses to find the
        // port, and keeps the fields not set below.
        DCB dcb;
        ASSERT_EQ(GetCommState(id, &dcb), 0);
        dcb.BaudRate = 19200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = 1;
        dcb.fNull = dropNul;
        ASSERT_EQ(SetCommState(&dcb), 0);
    }
    // Reads from the port until `count` bytes came or a second passed.
    std::string readPort(std::size_t count) {
        std::string got;
        char buffer[1024];
        // ReadComm returns at once when nothing waits, so the second is made of 100 tries with 10
        // ms of sleep after an empty one.
        for (int i = 0; i < 100 && got.size() < count; ++i) {
            int n = ReadComm(id, buffer, sizeof buffer);
            EXPECT_GE(n, 0);
            if (n > 0) got.append(buffer, static_cast<std::size_t>(n));
            else usleep(10000);
        }
        return got;
    }
    std::string readFarEnd(std::size_t count, int ms = 1000) {
        std::string got;
        char buffer[4096];
        // Time is counted in rounds, 10 ms each, even when poll returns early: the default of 1000
        // allows at most 100 reads.
        for (int waited = 0; got.size() < count && waited < ms; waited += 10) {
            PumpMessagesFor(1);  // lets the port's queue drain
            pollfd pf{farEnd, POLLIN, 0};
            if (poll(&pf, 1, 10) <= 0) continue;
            ssize_t n = read(farEnd, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    int farEnd = -1, terminal = -1, id = -1;
};

TEST_F(SerialPort, BytesGoBothWaysAndNulBytesAreDroppedWhenAsked) {
    configure(true);
    const char init[] = "at&f&c1&d2\n\r";
    // The array has 13 bytes with its closing NUL; the 12 before it are sent.
    EXPECT_EQ(WriteComm(id, init, sizeof init - 1), static_cast<int>(sizeof init - 1));
    EXPECT_EQ(readFarEnd(sizeof init - 1), init);

    // Ten bytes go out, and nine are left once the NUL is dropped.
    ASSERT_EQ(write(farEnd, "CON\0NECT\r\n", 10), 10);
    EXPECT_EQ(readPort(8), "CONNECT\r\n");

    configure(false);
    ASSERT_EQ(write(farEnd, "a\0b", 3), 3);
    // The explicit length keeps the NUL; built from the literal alone, the string would end after
    // the a.
    EXPECT_EQ(readPort(3), std::string("a\0b", 3));
    char buffer[16];
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0) << "nothing waits: 0, at once";
    EXPECT_EQ(GetCommError(id, nullptr), 0);
}

TEST_F(SerialPort, KeepsTheSettingsAPseudoTerminalKeeps) {
    struct Case {
        DWORD rate;
        BYTE stopBits;
        bool cts, xonXoff, parityCheck, dsr;
    };
    // The rates 7200, 12000, 14400 and 28800 have no constant of their own in Linux termios, so
    // they show that arbitrary rates work as well. The cases run on one open port, and each flag
    // goes on and later off again, so a setting that is made but not cleared would show.
    const Case cases[] = {
        {300, ONESTOPBIT, false, false, false, false}, {7200, TWOSTOPBITS, true, false, true, false},
        {12000, ONESTOPBIT, false, true, false, true}, {14400, TWOSTOPBITS, true, true, true, true},
        {19200, ONESTOPBIT, false, false, false, false}, {28800, TWOSTOPBITS, false, true, false, false},
        {115200, ONESTOPBIT, true, false, false, true},
    };
    for (const Case& c : cases) {
        DCB dcb;
        ASSERT_EQ(GetCommState(id, &dcb), 0);
        dcb.BaudRate = c.rate;
        dcb.StopBits = c.stopBits;
        dcb.fOutxCtsFlow = c.cts;
        dcb.fOutxDsrFlow = c.dsr;
        dcb.fOutX = dcb.fInX = c.xonXoff;
        dcb.fParity = c.parityCheck;
        dcb.XonLim = 80;
        dcb.XoffLim = 8000;
        dcb.fNull = 1;
        ASSERT_EQ(SetCommState(&dcb), 0) << c.rate;
        DCB back;
        ASSERT_EQ(GetCommState(id, &back), 0);
        EXPECT_EQ(back.Id, id);
        EXPECT_EQ(back.BaudRate, c.rate);
        EXPECT_EQ(back.StopBits, c.stopBits) << c.rate;
        EXPECT_EQ(back.fOutxCtsFlow, c.cts) << c.rate;
        EXPECT_EQ(back.fOutxDsrFlow, c.dsr) << c.rate;
        EXPECT_EQ(back.fOutX, c.xonXoff) << c.rate;
        EXPECT_EQ(back.fInX, c.xonXoff) << c.rate;
        EXPECT_EQ(back.fParity, c.parityCheck) << c.rate;
        EXPECT_EQ(back.XonLim, 80);
        EXPECT_EQ(back.XoffLim, 8000);
        EXPECT_EQ(back.fNull, 1u);
        // This test does not set fBinary itself, yet it has to read back as 1.
        EXPECT_EQ(back.fBinary, 1u);
    }
}

TEST_F(SerialPort, RefusesSettingsOutsideTheDevicesRange) {
    DCB dcb;
    ASSERT_EQ(GetCommState(id, &dcb), 0);
    // Each attempt starts from a fresh copy of the good settings and spoils one field, so the
    // error code can be tied to that field.
    DCB bad = dcb;
    bad.ByteSize = 9;
    EXPECT_EQ(SetCommState(&bad), IE_BYTESIZE);
    bad = dcb;
    bad.Parity = 5;
    EXPECT_EQ(SetCommState(&bad), IE_DEFAULT);
    bad = dcb;
    bad.StopBits = ONE5STOPBITS;  // only with five data bits
    EXPECT_EQ(SetCommState(&bad), IE_DEFAULT);
    bad = dcb;
    bad.BaudRate = 0;
    EXPECT_EQ(SetCommState(&bad), IE_BAUDRATE);
    bad = dcb;
    bad.Id = 3;
    EXPECT_EQ(SetCommState(&bad), IE_NOPEN);
    EXPECT_EQ(GetCommState(3, &dcb), IE_NOPEN);
}

TEST_F(SerialPort, AFarEndThatClosesReportsAnIoErrorOnce) {
    configure(true);
    close(farEnd);
    farEnd = -1;
    char buffer[64];
    int n = 0;
    // The loop allows the hangup up to a second to show and stops at the first negative result.
    for (int i = 0; i < 100 && n >= 0; ++i, usleep(10000)) n = ReadComm(id, buffer, sizeof buffer);
    EXPECT_LT(n, 0) << "a pending line error makes the result negative";
    EXPECT_EQ(GetCommError(id, nullptr), CE_IOE);
    EXPECT_EQ(GetCommError(id, nullptr), 0) << "cleared by the call";
    // Once the error has been fetched, the dead port reads as empty and raises no second error, so
    // a caller that keeps polling sees the failure a single time.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    // Nothing is accepted, and the checks below make sure that the bytes were not queued either.
    EXPECT_EQ(WriteComm(id, "+++", 3), 0);
    COMSTAT stat;
    EXPECT_EQ(GetCommError(id, &stat), 0);
    EXPECT_EQ(stat.cbOutQue, 0u);
    EXPECT_EQ(CloseComm(id), 0);
    // Keeps TearDown from closing the port a second time.
    id = -1;
}

TEST_F(SerialPort, AFarEndGoneWhileWritingReportsAnIoErrorToo) {
    configure(true);
    close(farEnd);
    farEnd = -1;
    // Here the write is the first call to meet the closed end, so it has to raise the error
    // itself; the read afterwards must not raise it again.
    EXPECT_EQ(WriteComm(id, "ath0\n\r", 6), 0);
    EXPECT_EQ(GetCommError(id, nullptr), CE_IOE);
    char buffer[8];
    EXPECT_EQ(ReadComm(id, buffer, sizeof buffer), 0);
    EXPECT_EQ(GetCommError(id, nullptr), 0);
}

TEST_F(SerialPort, TheTransmitQueueHoldsWhatTheDeviceCannotTakeAndDrains) {
    configure(false);
    ASSERT_EQ(CloseComm(id), 0);
    // The smaller transmit queue of 4000 bytes is what the check of cbOutQue below is measured
    // against.
    id = OpenComm("com1:", 8096, 4000);  // the name in any case, with a colon
    ASSERT_GE(id, 0);
    configure(false);
    // Nobody reads the far end: fill the system's buffer and then the queue.
    std::string sent;
    char piece[1000];
    for (int round = 0; round < 10000; ++round) {
        // The alphabet runs on across pieces: the second one starts at 1000 % 26 = 12, the letter
        // M. A lost, repeated or swapped piece therefore changes the text.
        for (std::size_t i = 0; i < sizeof piece; ++i) piece[i] = static_cast<char>('A' + (sent.size() + i) % 26);
        int n = WriteComm(id, piece, sizeof piece);
        // Adds just the bytes that were accepted, so a short last write leaves sent equal to what
        // the far end should get.
        sent.append(piece, static_cast<std::size_t>(n));
        // A short count means that the queue is full. The bound of 10000 rounds ends the loop if
        // that does not happen.
        if (n < static_cast<int>(sizeof piece)) break;
    }
    COMSTAT stat;
    EXPECT_EQ(GetCommError(id, &stat) & CE_TXFULL, CE_TXFULL);
    EXPECT_GE(stat.cbOutQue, 4000u);
    // readFarEnd pumps messages between its reads, and that is what moves the queue on; reading
    // the far end alone would give just what the system had buffered.
    EXPECT_EQ(readFarEnd(sent.size(), 10000), sent) << "queued bytes follow in order";
    EXPECT_EQ(GetCommError(id, &stat), 0);
    EXPECT_EQ(stat.cbOutQue, 0u);
    EXPECT_EQ(stat.status & CSTF_TXIM, 0);
}

TEST_F(SerialPort, APortIsOpenedOnceAndExclusively) {
    EXPECT_EQ(OpenComm("COM1", 8096, 8096), IE_OPEN);
    // Opens the device behind the port's back. On Linux an exclusive terminal refuses this with
    // EBUSY, except to a privileged user, for whom the open works and the flag itself is checked
    // instead.
    int other = open(portPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (other < 0) {
        EXPECT_EQ(errno, EBUSY);
    } else {
        int exclusive = 0;
        EXPECT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
        EXPECT_EQ(exclusive, 1);
        close(other);
    }
}

TEST(SerialPortNames, OnlyComOneToFourAreOpened) {
    // COM12 makes sure that the name is matched to its end and is not taken for COM1.
    for (const char* name : {"COM0", "COM5", "LPT1", "COM", "COM12", ""}) {
        EXPECT_EQ(OpenComm(name, 100, 100), IE_BADID) << name;
    }
    EXPECT_EQ(OpenComm(nullptr, 100, 100), IE_BADID);
    EXPECT_EQ(CommPortPath(1), "/dev/ttyS0");
    EXPECT_EQ(CommPortPath(4), "/dev/ttyS3");
    EXPECT_EQ(CommPortPath(5), "");
    char buffer[8];
    // On a port that is not open, reading and writing give 0 and closing gives an error code.
    EXPECT_EQ(ReadComm(2, buffer, sizeof buffer), 0);
    EXPECT_EQ(WriteComm(2, "x", 1), 0);
    EXPECT_EQ(CloseComm(2), IE_NOPEN);
}

std::string missingResolver(int number) { return "/nonexistent/ttyZ" + std::to_string(number); }
std::string notATerminal(int) { return "/dev/null"; }

TEST(SerialPortNames, AMissingDeviceFailsWithItsReasonKept) {
    SetCommPortResolver(missingResolver);
    EXPECT_EQ(CommPortPath(2), "/nonexistent/ttyZ2");
    EXPECT_LT(OpenComm("COM2", 8096, 8096), 0);
    std::string reason = GetCommOpenFailure();
    EXPECT_NE(reason.find("/nonexistent/ttyZ2"), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::strerror(ENOENT)), std::string::npos) << reason;
    // The null device can be opened but is no terminal, so this failure has to come from a step
    // after the opening.
    SetCommPortResolver(notATerminal);
    EXPECT_LT(OpenComm("COM2", 8096, 8096), 0);
    EXPECT_NE(std::string(GetCommOpenFailure()).find("/dev/null"), std::string::npos);
    SetCommPortResolver(nullptr);
}

}  // namespace
