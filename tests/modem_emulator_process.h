// The modem emulator as a child process for tests: its pseudo-terminal at
// DIR/modem, what it receives logged to DIR/log, dialling into a loopback
// listener that the test plays as the host.
#pragma once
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
#include <fstream>
#include <sstream>
#include <string>

#include "platform/message_queue.h"

struct ModemEmulatorProcess {
    std::string dir;
    pid_t pid = -1;
    int listener = -1;
    int host = -1;  // the accepted connection of a dial

    static std::string program() { return std::string(ZENTYL_BINARY_DIR) + "/zentyl-modem-emulator"; }
    static bool available() { return access(program().c_str(), X_OK) == 0; }

    std::string port_path() const { return dir + "/modem"; }

    // Starts it; false when it made no port within a few seconds.
    bool start(const std::string& directory) {
        dir = directory;
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0) return false;
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        std::string port = std::to_string(ntohs(a.sin_port));
        std::string link = port_path(), log = dir + "/log";
        pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execl(program().c_str(), "zentyl-modem-emulator", "--link", link.c_str(), "--log", log.c_str(),
                  "127.0.0.1", port.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return false;
        struct stat st;
        for (int i = 0; i < 500; ++i) {
            if (stat(link.c_str(), &st) == 0) return true;
            usleep(10000);
        }
        return false;
    }

    ~ModemEmulatorProcess() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (host >= 0) close(host);
        if (listener >= 0) close(listener);
    }

    // Everything the modem has received from the port so far.
    std::string log() const {
        std::ifstream in(dir + "/log", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Pumps messages until the modem has received exactly `want` in all.
    bool received(const std::string& want, int ms = 3000) const {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (log() == want) return true;
            PumpMessagesFor(5);
        }
        return log() == want;
    }

    bool accept_host(int ms = 3000) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        host = accept(listener, nullptr, nullptr);
        return host >= 0;
    }
};
