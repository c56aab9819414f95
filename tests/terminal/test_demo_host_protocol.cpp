// The demo host speaks the compact protocol: its screens, its map picture and
// its line-mode handshake, fed through the real receive path.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "tests/vtzl_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

class DemoHost : public vtzl_test::TerminalWindow {
protected:
    void SetUp() override {
        TerminalWindow::SetUp();
        std::string host = std::string(ZENTYL_BINARY_DIR) + "/zentyl-demo-host";
        // Leaving here, or at a failed assertion further down, still runs TearDown. The members
        // start as -1 and empty so that it releases only what was really acquired.
        if (access(host.c_str(), X_OK) != 0) GTEST_SKIP() << "no demo host built";
        // mkdtemp replaces the X characters in place, so this has to be a writable array.
        char dir_template[] = "/tmp/zentyl-demo-test.XXXXXX";
        ASSERT_NE(mkdtemp(dir_template), nullptr);
        dir = dir_template;
        std::string port_file = dir + "/port";
        pid = fork();
        if (pid == 0) {
            execl(host.c_str(), "zentyl-demo-host", "--port-file", port_file.c_str(), "0", static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit keeps the child from running the exit handlers
            // and flushing the output buffers it copied from the test process.
            _exit(127);
        }
        int port = 0;
        // Waits up to about 3 seconds, 300 times 10 ms. A file that is missing or still empty
        // leaves port at 0, so the loop goes on.
        for (int i = 0; i < 300 && port == 0; ++i) {
            std::ifstream(port_file) >> port;
            if (port == 0) usleep(10000);
        }
        ASSERT_GT(port, 0);
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    }

    void TearDown() override {
        if (fd >= 0) close(fd);
        if (pid > 0) {
            // The signal must come before waitpid, which would otherwise block on a host that
            // keeps running; waitpid then reaps the child.
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!dir.empty()) {
            std::string cleanup = "rm -rf '" + dir + "'";
            if (std::system(cleanup.c_str()) != 0) ADD_FAILURE() << "cleanup";
        }
        TerminalWindow::TearDown();
    }

    // Feeds what the host sends and passes the terminal's answers back,
    // until `done` holds or the time is up.
    template <typename Done>
    bool talk(Done done, int ms = 3000) {
        char buffer[4096];
        for (auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
            std::string answer = sent();
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test program.
            if (!answer.empty()) ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            pollfd p{fd, POLLIN, 0};
            // `done` is asked only after 10 ms without data, so it judges a settled screen, not
            // one halfway through an update.
            if (poll(&p, 1, 10) > 0) {
                ssize_t n = recv(fd, buffer, sizeof buffer, 0);
                // The host has closed the connection or the read failed, so nothing more can
                // arrive and the present state decides.
                if (n <= 0) return done();
                // NUL bytes are dropped here, and the cast keeps bytes from 128 up from turning
                // negative.
                for (ssize_t i = 0; i < n; ++i)
                    if (buffer[i] != 0) IO_Stream(Main_hWnd, static_cast<unsigned char>(buffer[i]));
            } else if (done()) {
                return true;
            }
        }
        return done();
    }

    // Writes straight to the socket, bypassing the terminal's own keyboard handling.
    void type(const std::string& line) { ::send(fd, line.data(), line.size(), MSG_NOSIGNAL); }

    static bool screen_has(const std::string& text) {
        for (int row = 0; row < Size_Y; ++row)
            if (row_trimmed(row).find(text) != std::string::npos) return true;
        return false;
    }

    std::string dir;
    pid_t pid = -1;
    int fd = -1;
};

TEST_F(DemoHost, ScreensMapAndLineModeUseTheProtocol) {
    ASSERT_TRUE(talk([] { return screen_has("By what name are you known?"); }));
    // The status line's one-byte colour: white on blue.
    EXPECT_EQ(current_color[0][3], 7 | (4 << 5));
    EXPECT_TRUE(screen_has("The Demo Realm"));
    // The lead byte SO must be used up by the protocol and not land in a cell.
    EXPECT_FALSE(screen_has("\x0e"));

    type("Tester\r\n");
    ASSERT_TRUE(talk([] { return screen_has("Password:"); }));
    type("secret\r\n");
    ASSERT_TRUE(talk([] { return screen_has("Welcome, Tester!"); }));

    type("map\r\n");
    ASSERT_TRUE(talk([] { return screen_has("You unfold your map"); }));
    // -1 means that no transfer is under way, so the whole picture has arrived.
    EXPECT_EQ(Display_Count, -1);
    EXPECT_EQ(Display_Active, 1);
    for (int x = 0; x < DISPLAY_WIDTH; ++x) ASSERT_EQ(Display_Buffer[x], 7) << x;  // the white frame
    // The buffer is stored row by row; this is row 5, column 5, inside the frame.
    EXPECT_EQ(Display_Buffer[5 * DISPLAY_WIDTH + 5], 2);                           // a green field

    type("linemode\r\n");
    ASSERT_TRUE(talk([] { return screen_has("Your terminal has 25 rows."); }));
    EXPECT_EQ(Line_Mode, 1);
    EXPECT_TRUE(screen_has("Your terminal is in line mode."));
    // Line mode keeps the region off row 25, so the bottom is 24 here and 25 again once it is off.
    // The region is waited for separately because it may arrive after the text.
    ASSERT_TRUE(talk([] { return Scroll_Top == 2 && Scroll_Bottom == 24; }));

    type("linemode\r\n");
    ASSERT_TRUE(talk([] { return screen_has("Line mode off."); }));
    EXPECT_EQ(Line_Mode, 0);
    ASSERT_TRUE(talk([] { return Scroll_Top == 2 && Scroll_Bottom == 25; }));
    PumpPendingMessages();
}

}  // namespace
