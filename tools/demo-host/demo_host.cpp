// zentyl-demo-host [--port-file FILE] [PORT]: a small Telnet host on
// 127.0.0.1 to try Zentyl against. It asks for a name and a password (with
// the host echoing, so the terminal hides what is typed), draws a coloured
// welcome screen with a status line above a scroll region, and answers a few
// MUD-style commands. PORT 0 (the default) picks a free port; --port-file
// writes the chosen port to FILE.
//
// It speaks Zentyl's compact protocol too: its screens use one-byte colours
// and the short cursor commands, "map" sends a map picture for the "Display"
// window, "linemode" switches the terminal's line mode on with the handshake
// (and off again), and "rows" asks the terminal for its row count.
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

constexpr unsigned char IAC = 255, DONT = 254, WONT = 252, WILL = 251, SB = 250, SE = 240;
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
    bool lineMode = false;
    int rows = 25;  // the terminal's, as it last told them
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

// The compact protocol. A command's bytes are its lead byte and then
// parameters as value + 32. After an SO pair (picture, line mode, rows) the
// terminal still counts SO as the previous byte, so a lone SO right after
// one would start a picture: something else always follows those pairs.
constexpr char SO = 14, SI = 15, DLE = 16, DC4 = 20, CAN = 24, EM = 25, US = 31;
// Colour byte: foreground, background and bold in one.
std::string vcolour(int fg, int bg, bool bold = false) {
    return std::string{SO, static_cast<char>(128 + (bold ? 64 : 0) + fg + 8 * bg)};
}
std::string vreset() { return std::string{SO, ' '}; }
std::string vat(int row, int col) { return std::string{DC4, static_cast<char>(32 + row), static_cast<char>(32 + col), 'H'}; }
std::string vclear() { return std::string{DLE, static_cast<char>(32 + 2), 'J'}; }
std::string vregion(int top, int bottom) {
    return std::string{DC4, static_cast<char>(32 + top), static_cast<char>(32 + bottom), 'r'};
}
std::string verase_line() { return std::string{SI, 'K'}; }

void statusLine(Client& c) {
    std::string who = c.name.empty() ? "a stranger" : c.name;
    std::string text = " The Demo Realm  |  " + who + "  |  HP 42/42  MV 17/20";
    text.resize(80, ' ');
    sendRaw(c, "\x1b" "7" + vat(1, 1) + vcolour(7, 4) + text + vreset() + "\x1b" "8");
}

void welcome(Client& c) {
    std::string s;
    s += vreset() + vclear() + vat(1, 1);
    sendRaw(c, s);
    statusLine(c);
    s = vregion(2, 25) + vat(4, 20) + vcolour(3, 0, true) + "*  Welcome to the Demo Realm  *" + vreset();
    s += vat(6, 10) + vcolour(6, 0) + "A small host of Zentyl's own, to try the terminal against." + vreset();
    s += vat(8, 10) + vcolour(2, 0) + "green " + vcolour(1, 0) + "red " + vcolour(4, 0) + "blue " + vcolour(5, 0) +
         "magenta " + vcolour(7, 0, true) + "bright" + vreset();
    s += vat(10, 1) + verase_line() + "By what name are you known? ";
    sendRaw(c, s);
}

void prompt(Client& c) { sendRaw(c, vcolour(2, 0, true) + "> " + vreset()); }

void look(Client& c) {
    std::string s = "\r\n" + vcolour(6, 0, true) + "The Village Square" + vreset() + "\r\n";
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

// Pixel value (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white) of the village map at (x, y), 78 x 40.
int mapPixel(int x, int y) {
    if (x == 0 || y == 0 || x == 77 || y == 39) return 7;                       // frame
    int river = 52 + (y % 12 < 6 ? y % 6 : 6 - y % 6);                          // winding to the east
    if (x >= river && x < river + 3) return 4;
    if (y >= 19 && y <= 20 && x < river) return 3;                              // the road west
    if (x >= 24 && x <= 26 && y < 19) return 3;                                 // the road north
    int dx = x - 25, dy = y - 9;
    if (dx * dx + dy * dy * 4 <= 30) return 6;                                  // the fountain
    if (x >= 10 && x <= 17 && y >= 25 && y <= 30) return (x == 10 || x == 17 || y == 25) ? 5 : 1;  // bakery
    if (x >= 37 && x <= 39 && y >= 18 && y <= 21) return 7;                     // you are here
    if (x > river + 2) return (x + y) % 7 == 0 ? 2 : 0;                         // the dark wood
    return 2;
}

void sendMap(Client& c) {
    std::string s{SO, SO};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 78; x += 2) s += static_cast<char>(48 + mapPixel(x, y) + 8 * mapPixel(x + 1, y));
    s += "\r\nYou unfold your map: the square, the fountain, the bakery, the river.\r\n";
    sendRaw(c, s);
}

// The handshake: SO CAN and the number of rows this host would like (plus
// 32); the terminal answers "term on", and "vt102 ROWS WANTED" when its
// own row count differs. SO US then makes it reset its scroll region (the
// bottom row belongs to its line editor now) and tell "stty rows ROWS", on
// which the host sets its own region below the status line again.
void lineMode(Client& c) {
    if (!c.lineMode) {
        c.lineMode = true;
        sendRaw(c, std::string{SO, CAN, static_cast<char>(32 + 24), SO, US} +
                       "\r\nLine mode on: edit your commands on the bottom row.\r\n");
    } else {
        c.lineMode = false;
        sendRaw(c, std::string{SO, EM} + "\r\n" + std::string{SO, US} + "Line mode off.\r\n");
    }
}

void setRegion(Client& c, int rows) {
    if (rows < 3 || rows > 80) return;
    c.rows = rows;
    int bottom = c.lineMode ? rows - 1 : rows;
    sendRaw(c, vregion(2, bottom) + vat(bottom, 1));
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
    } else if (cmd == "map") {
        sendMap(c);
    } else if (cmd == "linemode") {
        lineMode(c);
    } else if (cmd == "rows") {
        sendRaw(c, std::string{SO, US} + "\r\n");
    } else if (cmd == "term" && rest == "on") {
        sendRaw(c, vcolour(3, 0) + "Your terminal is in line mode." + vreset() + "\r\n");
    } else if (cmd == "vt102") {
        // "vt102 ROWS WANTED": the terminal's row count differs from ours.
        sendRaw(c, vcolour(3, 0) + "Your terminal has " + rest.substr(0, rest.find(' ')) + " rows." + vreset() + "\r\n");
    } else if (cmd == "stty" && rest.compare(0, 5, "rows ") == 0) {
        setRegion(c, std::atoi(rest.c_str() + 5));
    } else if (cmd == "say") {
        sendRaw(c, csi("35m") + "You say, '" + rest + "'" + csi("0m") + "\r\n");
        broadcast(c.name + " says, '" + rest + "'", &c);
    } else if (cmd == "help") {
        sendRaw(c, "\r\nCommands: look, who, colours, map, linemode, rows, say <text>, help, quit\r\n");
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
