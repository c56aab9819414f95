// zentyl-modem-emulator: a small Hayes-style modem on a pseudo-terminal, to
// try Zentyl's serial link without a modem and to test it.
//
//   zentyl-modem-emulator [--link PATH] [--log FILE] [--rate BPS] HOST PORT
//
// Zentyl opens the pseudo-terminal as a serial port (user profile, section
// "Ports", key "COM1" = the path printed at start, or the --link path). In
// command mode the emulator echoes what it receives and answers AT commands
// with "OK"; a dial (ATD...) answers "CONNECT 14400" and relays the line to
// the TCP host HOST:PORT until "+++" (after a second of silence) returns to
// command mode, ATH hangs up, or the host closes ("NO CARRIER"). Bytes
// towards Zentyl are paced at the rate the port is set to (10 bits a byte),
// or at --rate. --log appends every byte received from Zentyl to FILE.
//
// Kept free of <termios.h>: the line settings are read with termios2.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace {

using Clock = std::chrono::steady_clock;

volatile sig_atomic_t stop = 0;
void on_signal(int) { stop = 1; }

struct Options {
    std::string host;
    std::string port;
    std::string link;
    std::string log;
    unsigned rate = 0;  // 0: the port's own setting
};

struct Modem {
    int master = -1;
    int slave = -1;  // kept open so the master never sees a hang-up between Zentyl's sessions
    int host = -1;
    int log = -1;
    bool online = false;  // relaying to the host (data mode)
    std::string line;     // command being typed
    std::string to_port;  // bytes waiting to be paced out to Zentyl
    double credit = 0;    // bytes that may go out now
    Clock::time_point last_credit = Clock::now();
    Clock::time_point last_from_port = Clock::now();
    int pluses = 0;       // '+' held back as a possible escape
    Options options;
};

void say(Modem& m, const char* text) { m.to_port += text; }

unsigned port_rate(const Modem& m) {
    if (m.options.rate) return m.options.rate;
    struct termios2 t;
    if (ioctl(m.master, TCGETS2, &t) == 0 && t.c_ospeed > 0) return t.c_ospeed;
    return 19200;
}

void make_raw(int fd) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) != 0) return;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    ioctl(fd, TCSETS2, &t);
}

int connect_host(const Options& o) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(o.host.c_str(), o.port.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

void hang_up(Modem& m) {
    if (m.host >= 0) close(m.host);
    m.host = -1;
    m.online = false;
}

void command(Modem& m, std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return;
    text.erase(0, start);
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.compare(0, 2, "AT") != 0) {
        say(m, "\r\nERROR\r\n");
        return;
    }
    std::string rest = text.substr(2);
    if (!rest.empty() && rest[0] == 'D') {
        hang_up(m);
        m.host = connect_host(m.options);
        if (m.host < 0) {
            say(m, "\r\nNO CARRIER\r\n");
            return;
        }
        m.online = true;
        say(m, "\r\nCONNECT 14400\r\n");
        return;
    }
    if (!rest.empty() && rest[0] == 'H') {
        hang_up(m);
    } else if (!rest.empty() && rest[0] == 'O' && m.host >= 0) {
        m.online = true;
        say(m, "\r\nCONNECT 14400\r\n");
        return;
    }
    say(m, "\r\nOK\r\n");
}

void send_host(Modem& m, const char* data, std::size_t n) {
    if (m.host < 0) return;
    while (n > 0) {
        ssize_t w = send(m.host, data, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Bytes from Zentyl.
void from_port(Modem& m, const char* data, std::size_t n) {
    if (m.log >= 0) {
        ssize_t ignored = write(m.log, data, n);
        (void)ignored;
    }
    for (std::size_t i = 0; i < n; ++i) {
        char c = data[i];
        Clock::time_point now = Clock::now();
        bool silent = now - m.last_from_port >= std::chrono::seconds(1);
        m.last_from_port = now;
        if (m.online) {
            if (c == '+' && (m.pluses > 0 || silent)) {
                if (++m.pluses == 3) {
                    m.pluses = 0;
                    m.online = false;  // the call stays up until ATH
                    say(m, "\r\nOK\r\n");
                }
                continue;
            }
            if (m.pluses > 0) send_host(m, "+++", static_cast<std::size_t>(m.pluses));
            m.pluses = 0;
            send_host(m, &c, 1);
            continue;
        }
        m.to_port += c;  // command mode echoes
        if (c == '\r') {
            std::string text;
            text.swap(m.line);
            command(m, text);
        } else if (c == '\n') {
        } else if (c == 8 || c == 127) {
            if (!m.line.empty()) m.line.pop_back();
        } else if (m.line.size() < 200) {
            m.line += c;
        }
    }
}

// Paces what waits for Zentyl; gives the time until the next byte may go.
int pace_out(Modem& m) {
    Clock::time_point now = Clock::now();
    double bytes_per_second = port_rate(m) / 10.0;
    double elapsed = std::chrono::duration<double>(now - m.last_credit).count();
    m.last_credit = now;
    m.credit += elapsed * bytes_per_second;
    double cap = bytes_per_second / 20 + 1;  // no bursts beyond about 50 ms
    if (m.credit > cap) m.credit = cap;
    if (m.to_port.empty()) {
        m.credit = m.credit < 1 ? m.credit : 1;
        return -1;
    }
    std::size_t n = static_cast<std::size_t>(m.credit);
    if (n > m.to_port.size()) n = m.to_port.size();
    if (n > 0) {
        ssize_t w = write(m.master, m.to_port.data(), n);
        if (w > 0) {
            m.to_port.erase(0, static_cast<std::size_t>(w));
            m.credit -= static_cast<double>(w);
        }
    }
    if (m.to_port.empty()) return -1;
    int ms = static_cast<int>(1000.0 / bytes_per_second) + 1;
    return ms < 50 ? ms : 50;
}

int usage() {
    std::fprintf(stderr, "usage: zentyl-modem-emulator [--link PATH] [--log FILE] [--rate BPS] HOST PORT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Modem m;
    Options& o = m.options;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--link" || a == "--log" || a == "--rate") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--link") o.link = v;
            else if (a == "--log") o.log = v;
            else o.rate = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        } else if (positional == 0) {
            o.host = a;
            ++positional;
        } else if (positional == 1) {
            o.port = a;
            ++positional;
        } else {
            return usage();
        }
    }
    if (positional != 2) return usage();

    m.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m.master < 0 || grantpt(m.master) != 0 || unlockpt(m.master) != 0) {
        std::perror("zentyl-modem-emulator: pseudo-terminal");
        return 1;
    }
    const char* path = ptsname(m.master);
    if (!path) return 1;
    std::string slave_path = path;
    m.slave = open(slave_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    make_raw(m.master);
    int flags = fcntl(m.master, F_GETFL);
    fcntl(m.master, F_SETFL, flags | O_NONBLOCK);
    if (!o.log.empty()) m.log = open(o.log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (!o.link.empty()) {
        unlink(o.link.c_str());
        if (symlink(slave_path.c_str(), o.link.c_str()) != 0) {
            std::perror("zentyl-modem-emulator: --link");
            return 1;
        }
    }
    signal(SIGINT, on_signal);
    signal(SIGTERM, on_signal);
    signal(SIGHUP, on_signal);
    signal(SIGPIPE, SIG_IGN);
    std::printf("zentyl-modem-emulator: port %s\n", slave_path.c_str());
    std::fflush(stdout);

    char buffer[4096];
    int wait_ms = -1;
    while (!stop) {
        pollfd fds[2] = {{m.master, POLLIN, 0}, {m.host, POLLIN, 0}};
        int count = (m.online && m.host >= 0) ? 2 : 1;
        int timeout = wait_ms < 0 ? 200 : wait_ms;
        if (poll(fds, static_cast<nfds_t>(count), timeout) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) {
            ssize_t n = read(m.master, buffer, sizeof buffer);
            if (n > 0) from_port(m, buffer, static_cast<std::size_t>(n));
        }
        if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t n = recv(m.host, buffer, sizeof buffer, 0);
            if (n > 0) {
                m.to_port.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                hang_up(m);
                say(m, "\r\nNO CARRIER\r\n");
            }
        }
        wait_ms = pace_out(m);
    }
    hang_up(m);
    if (!o.link.empty()) unlink(o.link.c_str());
    return 0;
}
