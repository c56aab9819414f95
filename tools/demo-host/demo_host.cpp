// zentyl-demo-host [--port-file FILE] [PORT]: a small Telnet host on
// 127.0.0.1 to try Zentyl against. It asks for a name and a password (with
// the host echoing, so the terminal hides what is typed), draws a coloured
// welcome screen with a status line above a scroll region, and answers a few
// MUD-style commands. PORT 0 (the default) picks a free port; --port-file
// writes the chosen port to FILE.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char OPT_ECHO = 1;

enum class Stage { Name, Password, Playing };

struct Client {
    int fd = -1;
    Stage stage = Stage::Name;
    std::string name;
    std::string line;
    int telnet = 0;  // bytes of a Telnet command still to skip; -1 inside a subnegotiation
    bool lastCR = false;
    int looks = 0;
};

std::vector<Client> clients;

void sendRaw(Client& c, const std::string& s) {
    size_t off = 0;
    while (off < s.size()) {
        ssize_t n = ::send(c.fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{c.fd, POLLOUT, 0};
                poll(&p, 1, 1000);
                continue;
            }
            return;
        }
        off += static_cast<size_t>(n);
    }
}

std::string csi(const std::string& s) { return "\x1b[" + s; }
std::string at(int row, int col) { return csi(std::to_string(row) + ";" + std::to_string(col) + "H"); }

void statusLine(Client& c) {
    std::string who = c.name.empty() ? "a stranger" : c.name;
    std::string text = " The Demo Realm  |  " + who + "  |  HP 42/42  MV 17/20";
    text.resize(80, ' ');
    sendRaw(c, "\x1b" "7" + at(1, 1) + csi("0;37;44m") + text + csi("0m") + "\x1b" "8");
}

void welcome(Client& c) {
    std::string s;
    s += csi("0m") + csi("2J") + at(1, 1);
    sendRaw(c, s);
    statusLine(c);
    s = csi("2;25r") + at(4, 20) + csi("1;33m") + "*  Welcome to the Demo Realm  *" + csi("0m");
    s += at(6, 10) + csi("36m") + "A small host of Zentyl's own, to try the terminal against." + csi("0m");
    s += at(8, 10) + csi("32mgreen ") + csi("31mred ") + csi("34mblue ") + csi("35mmagenta ") + csi("1;37mbright") +
         csi("0m");
    s += at(10, 1) + "By what name are you known? ";
    sendRaw(c, s);
}

void prompt(Client& c) { sendRaw(c, csi("1;32m") + "> " + csi("0m")); }

void look(Client& c) {
    std::string s = "\r\n" + csi("1;36m") + "The Village Square" + csi("0m") + "\r\n";
    s += "  Cobbled streets meet beneath an old oak. A fountain murmurs to the\r\n";
    s += "  north, and the smell of fresh bread drifts from the bakery.\r\n";
    s += csi("33m") + "  Exits: north, east, west." + csi("0m") + "\r\n";
    s += csi("32m") + "A friendly baker is here, dusting flour from her apron." + csi("0m") + "\r\n";
    if (++c.looks % 2 == 1) s += csi("1;31m") + "You are hungry." + csi("0m") + "\r\n";
    sendRaw(c, s);
}

void colours(Client& c) {
    static const char* names[8] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    std::string s = "\r\n";
    for (int bright = 0; bright < 2; ++bright) {
        for (int i = 0; i < 8; ++i) {
            s += csi((bright ? "1;" : "0;") + std::to_string(30 + i) + (i == 0 ? ";47m" : "m"));
            char cell[16];
            std::snprintf(cell, sizeof cell, "%-9s", names[i]);
            s += cell;
        }
        s += csi("0m") + "\r\n";
    }
    for (int i = 0; i < 8; ++i) s += csi("0;" + std::to_string(40 + i) + "m") + "         ";
    s += csi("0m") + "\r\n" + csi("4m") + "underlined" + csi("0m") + "  " + csi("5m") + "blinking" + csi("0m") + "\r\n";
    sendRaw(c, s);
}

void broadcast(const std::string& s, const Client* except) {
    for (auto& o : clients)
        if (&o != except && o.fd >= 0 && o.stage == Stage::Playing) {
            sendRaw(o, "\r\n" + s + "\r\n");
            prompt(o);
        }
}

// Returns false when the client leaves.
bool command(Client& c, const std::string& line) {
    std::string cmd = line, rest;
    size_t sp = line.find(' ');
    if (sp != std::string::npos) {
        cmd = line.substr(0, sp);
        rest = line.substr(sp + 1);
    }
    for (auto& ch : cmd) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (cmd.empty()) {
    } else if (cmd == "look" || cmd == "l") {
        look(c);
    } else if (cmd == "who") {
        std::string s = "\r\n" + csi("1m") + "Players in the realm:" + csi("0m") + "\r\n";
        for (auto& o : clients)
            if (o.fd >= 0 && o.stage == Stage::Playing) s += "  " + o.name + "\r\n";
        sendRaw(c, s);
    } else if (cmd == "colours" || cmd == "colors") {
        colours(c);
    } else if (cmd == "say") {
        sendRaw(c, csi("35m") + "You say, '" + rest + "'" + csi("0m") + "\r\n");
        broadcast(c.name + " says, '" + rest + "'", &c);
    } else if (cmd == "help") {
        sendRaw(c, "\r\nCommands: look, who, colours, say <text>, help, quit\r\n");
    } else if (cmd == "quit") {
        sendRaw(c, "\r\nFarewell, " + c.name + ".\r\n");
        return false;
    } else {
        sendRaw(c, "Huh?\r\n");
    }
    prompt(c);
    return true;
}

bool gotLine(Client& c) {
    std::string line = c.line;
    c.line.clear();
    switch (c.stage) {
        case Stage::Name:
            c.name = line.empty() ? "Wanderer" : line.substr(0, 20);
            c.stage = Stage::Password;
            // The host echoes from now on (and echoes nothing): the terminal hides the password.
            sendRaw(c, "Password: ");
            sendRaw(c, std::string{char(IAC), char(WILL), char(OPT_ECHO)});
            return true;
        case Stage::Password:
            sendRaw(c, std::string{char(IAC), char(WONT), char(OPT_ECHO)});
            c.stage = Stage::Playing;
            sendRaw(c, "\r\n\r\nWelcome, " + c.name + "! Type " + csi("1m") + "help" + csi("0m") +
                           " for the commands.\r\n");
            statusLine(c);
            look(c);
            prompt(c);
            broadcast(c.name + " has arrived.", &c);
            return true;
        case Stage::Playing: return command(c, line);
    }
    return true;
}

// Returns false when the client leaves.
bool received(Client& c, const unsigned char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = data[i];
        if (c.telnet == -1) {  // inside a subnegotiation: up to IAC SE
            if (b == IAC) c.telnet = -2;
            continue;
        }
        if (c.telnet == -2) {
            c.telnet = b == SE ? 0 : -1;
            continue;
        }
        if (c.telnet > 0) {
            --c.telnet;
            continue;
        }
        if (b == IAC) {
            if (i + 1 < n && data[i + 1] == SB) {
                c.telnet = -1;
                ++i;
            } else if (i + 1 < n && data[i + 1] >= WILL && data[i + 1] <= DONT) {
                c.telnet = 1;
                ++i;
            } else {
                c.telnet = 1;
            }
            continue;
        }
        if (b == '\r' || b == '\n') {
            if (b == '\n' && c.lastCR) {
                c.lastCR = false;
                continue;
            }
            c.lastCR = b == '\r';
            if (!gotLine(c)) return false;
            continue;
        }
        c.lastCR = false;
        if (b == 0) continue;
        if (b == 8 || b == 127) {
            if (!c.line.empty()) c.line.pop_back();
            continue;
        }
        if (b >= 32 && c.line.size() < 400) c.line.push_back(static_cast<char>(b));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    const char* portFile = nullptr;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port-file") == 0 && i + 1 < argc)
            portFile = argv[++i];
        else
            port = std::atoi(argv[i]);
    }
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A free port is looked for below 32768: the terminal reads a command-line
    // port as a signed 16-bit number.
    int bound = -1;
    if (port == 0) {
        std::srand(static_cast<unsigned>(getpid() ^ std::time(nullptr)));
        int first = 20000 + std::rand() % 12000;
        for (int i = 0; i < 12000 && bound < 0; ++i) {
            addr.sin_port = htons(static_cast<uint16_t>(20000 + (first - 20000 + i) % 12000));
            bound = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        }
    } else {
        addr.sin_port = htons(static_cast<uint16_t>(port));
        bound = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    if (bound < 0 || listen(listener, 8) < 0) {
        std::fprintf(stderr, "zentyl-demo-host: cannot listen on port %d: %s\n", port, std::strerror(errno));
        return 1;
    }
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    std::printf("zentyl-demo-host listening on 127.0.0.1 port %d\n", port);
    std::fflush(stdout);
    if (portFile) {
        std::string tmp = std::string(portFile) + ".tmp";
        if (FILE* f = std::fopen(tmp.c_str(), "w")) {
            std::fprintf(f, "%d\n", port);
            std::fclose(f);
            std::rename(tmp.c_str(), portFile);
        }
    }
    for (;;) {
        std::vector<pollfd> fds{{listener, POLLIN, 0}};
        for (auto& c : clients) fds.push_back({c.fd, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (fds[0].revents & POLLIN) {
            int fd = accept(listener, nullptr, nullptr);
            if (fd >= 0) {
                clients.push_back(Client{});
                clients.back().fd = fd;
                welcome(clients.back());
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Client* c = nullptr;
            for (auto& x : clients)
                if (x.fd == fds[i].fd) c = &x;
            if (!c) continue;
            unsigned char buf[2048];
            ssize_t n = recv(c->fd, buf, sizeof buf, 0);
            bool stay = n > 0 && received(*c, buf, static_cast<size_t>(n));
            if (!stay && !(n < 0 && errno == EINTR)) {
                std::string name = c->name;
                bool playing = c->stage == Stage::Playing;
                close(c->fd);
                c->fd = -1;
                if (playing) broadcast(name + " has left.", nullptr);
            }
        }
        std::vector<Client> alive;
        for (auto& c : clients)
            if (c.fd >= 0) alive.push_back(c);
        clients.swap(alive);
    }
}
