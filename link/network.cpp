// The network connection over the WinSock-like layer.
#include "link/network.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/dialing.h"
#include "app/startup.h"
#include "app/termwndproc.h"
#include "link/send.h"
#include "link/telnet.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "terminal/interpreter.h"

std::int16_t WinSockStarted = 0;
WSADATA wsaData;
// INVALID_SOCKET whenever no socket is open; WinSock_Unregister closes only a valid one.
SOCKET Sock = INVALID_SOCKET;
std::int16_t WinSockGetHostByName = 0;
WORD hGetHostByName = 0;
// The lookup fills this buffer after WinSock_Start_Target has returned, so it must outlive that
// call. It is read as a hostent, which is why it is aligned, and the pointers in that structure
// lead into the same buffer.
alignas(8) char lpszHostEntryBuf[1024];
hostent* phostent = nullptr;
// Tells WinSock_Address_Ready where the address is: 1 for number_string, 0 for the lookup result
// in lpszHostEntryBuf.
std::int16_t numerical_address = 0;
// Written by is_numerical_address on success and read later by dotted_address, so another
// successful check in between would change the target.
char number_string[20];
std::int16_t Use_Cmd_Line = 0;
char Cmd_Address[50];
std::int16_t Cmd_Port = 23;
// When this holds a text, the connection goes to the proxy, and the real target is sent to it as a
// line of text by Proxy_Tick.
char Proxy_Addr[100];
std::uint16_t Proxy_Port = 0;
// 1 from just before the socket is created until FD_CONNECT; meanwhile WinSock_Event sends no
// output.
std::int16_t Wait_For_Connect = 0;
sockaddr_in addr, addrAssigned, addrServer;
std::int16_t Assigned_Port = 0;

namespace {

// The address of a text that is_numerical_address accepted: four parts of at
// most 255, an empty part counting as 0 ("1..2.3" is 1.0.2.3).
in_addr dotted_address(const char* text) {
    std::uint32_t value = 0;
    int part = 0;
    for (const char* p = text;; ++p) {
        if (*p >= '0' && *p <= '9') {
            part = part * 10 + (*p - '0');
            continue;
        }
        // Runs at each dot and at the end of the text, so the last part is counted as well. For
        // "1..2.3" value goes 1, 0x100, 0x10002, 0x1000203, which htonl then puts in network
        // order.
        value = (value << 8) | static_cast<std::uint32_t>(part & 0xFF);
        part = 0;
        if (*p != '.') break;
    }
    in_addr address;
    address.s_addr = htonl(value);
    return address;
}

// The window procedure must route these two messages under the same numbers: the first when an
// address is known, the second for socket events.
constexpr UINT WM_ADDRESS_READY = WM_USER + 1;
constexpr UINT WM_SOCKET_EVENT = WM_USER + 3;

// A WinSock error code and the words CWinSockErrorBox shows for it.
struct ErrorText {
    int code;
    const char* text;
};
constexpr ErrorText kErrors[] = {
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open files"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Protocol not available"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported by protocol family"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references: can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network sub-system is unusable"},
    {10092, "WinSock DLL cannot support this application"},
    {10093, "WinSock not initialized"},
    {11001, "Host not found"},
    {11002, "Non-authoritative host not found"},
    {11003, "Non-recoverable error"},
    {11004, "Valid name, no data record of requested type"},
};

void narrate(HWND hWnd, const char* text) {
    // Progress texts appear in the terminal only when WINSOCK_DEBUG is set; errors go through
    // CWinSockErrorBox regardless.
    if (WINSOCK_DEBUG) IO_String(hWnd, text);
}

void titleWith(const char* name) {
    char title[200];
    // The instance number appears in the title only when it is not 1.
    if (SetUpData.instance_num == 1)
        std::snprintf(title, sizeof title, "Zentyl:  %s", name);
    else
        std::snprintf(title, sizeof title, "Zentyl %d:  %s", SetUpData.instance_num, name);
    SetWindowText(Main_hWnd, title);
}

void titleWithPort(const char* name, int port) {
    char title[200];
    if (SetUpData.instance_num == 1)
        std::snprintf(title, sizeof title, "Zentyl:  %s %d", name, port);
    else
        std::snprintf(title, sizeof title, "Zentyl %d:  %s %d", SetUpData.instance_num, name, port);
    SetWindowText(Main_hWnd, title);
}

// Splits the command line into host and port. FALSE when the host part is
// too long for Cmd_Address: such a line is refused, never cut to another name.
bool parseCommandLine() {
    const char* line = Command_Line_String ? Command_Line_String : "";
    const char* blank = std::strchr(line, ' ');
    size_t hostLength = blank ? static_cast<size_t>(blank - line) : std::strlen(line);
    // The limit is 49 characters, which leaves room for the NUL written below.
    if (hostLength > sizeof Cmd_Address - 1) return false;
    std::memcpy(Cmd_Address, line, hostLength);
    Cmd_Address[hostLength] = 0;
    // The port is the number after the first blank. "host 2323" gives 2323, while "host", "host 0"
    // and "host abc" all give 0 here and so end up as 23.
    long port = blank ? std::strtol(blank + 1, nullptr, 10) : 0;
    std::int16_t p = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned long>(port) & 0xFFFF));
    Cmd_Port = p < 1 ? 23 : p;
    return true;
}

}  // namespace

// Accepts four dotted parts of up to three digits and 255 each, skipping leading blanks and
// ignoring whatever follows the next blank. Parts may be empty, but all three dots must be there.
// Success also stores the text in number_string; failure leaves that unchanged.
int is_numerical_address(const char* instr) {
    if (!instr || std::strlen(instr) > 79) return 0;
    char copy[80];
    const char* p = instr;
    while (*p == ' ') ++p;
    size_t n = 0;
    while (p[n] && p[n] != ' ') ++n;
    std::memcpy(copy, p, n);
    copy[n] = 0;
    int parts = 1, digits = 0, value = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = copy[i];
        if (c == '.') {
            if (++parts > 4) return 0;
            // Each part is counted afresh, so the limits of three digits and 255 apply to one
            // part, not to the whole text.
            digits = value = 0;
        } else if (c >= '0' && c <= '9') {
            if (++digits > 3) return 0;
            value = value * 10 + (c - '0');
            if (value > 255) return 0;
        } else {
            return 0;
        }
    }
    // Four parts of three digits and three dots make at most 15 characters, so an accepted text
    // and its NUL fit in number_string.
    if (parts != 4 || n >= sizeof number_string) return 0;
    std::memcpy(number_string, copy, n + 1);
    return 1;
}

// Shows the text for nError, with pszMessage on a second line if given. An unlisted code is shown
// as "Not a WinSock error".
void CWinSockErrorBox(int nError, const char* pszMessage) {
    char text[1100];
    const char* what = nullptr;
    for (const ErrorText& e : kErrors)
        if (e.code == nError) what = e.text;
    if (what)
        std::snprintf(text, sizeof text, "WinSock error %d: %s", nError, what);
    else
        std::snprintf(text, sizeof text, "Not a WinSock error");
    std::strcat(text, "\n");
    // The limit on the combined length keeps the result well inside the 1100 bytes of text; a
    // longer message is left out whole.
    if (pszMessage && std::strlen(text) + std::strlen(pszMessage) < 1000) std::strcat(text, pszMessage);
    // Queued before the box is shown, because MessageBox does not return until the user answers.
    PostMessage(Main_hWnd, WM_COMMAND, 115, 0);
    MessageBox(Main_hWnd, text, "Error", MB_OK);
}

void WinSock_Register(HWND) {
    int r = WSAStartup(MAKEWORD(1, 1), &wsaData);
    // WSAStartup returns its error directly; WSAGetLastError cannot be relied on before a
    // successful start.
    if (r != 0) {
        CWinSockErrorBox(r, nullptr);
    } else if (LOBYTE(wsaData.wVersion) != 1 || HIBYTE(wsaData.wVersion) != 1) {
        MessageBox(Main_hWnd, "You are using too old of a Winsock version.", "Error", MB_OK);
        // The start itself succeeded, so it must be undone even though the version is refused.
        // WinSockStarted stays unset, and WinSock_Address_Ready then does nothing.
        WSACleanup();
        Auto_Timer = 30;
    } else {
        WinSockStarted = 1;
        Auto_Timer = 30;
    }
    Test_Mode = 1;
}

void WinSock_Unregister() {
    // The socket is closed first, while the library is still registered.
    if (Sock != INVALID_SOCKET) {
        closesocket(Sock);
        Sock = INVALID_SOCKET;
    }
    // Until every registration is undone; a bounded number of other failures.
    for (int failures = 0; failures < 100;) {
        // WinSock counts each successful WSAStartup and needs one WSACleanup for each. Successes
        // are not counted as failures; the loop normally ends with WSANOTINITIALISED.
        if (WSACleanup() == 0) continue;
        int e = WSAGetLastError();
        if (e == WSANOTINITIALISED) break;
        if (e == WSAEINPROGRESS) {
            // A blocking call in progress makes the cleanup fail, so it is cancelled and the
            // cleanup tried again.
            WSACancelBlockingCall();
        } else {
            CWinSockErrorBox(e, nullptr);
        }
        ++failures;
    }
    WinSockStarted = 0;
}

// Starts a connection to a dotted address or a host name. Both ways lead to WM_ADDRESS_READY: sent
// at once for an address, posted by the lookup later for a name. A result of 1 means only that
// this step was started, not that a connection exists; 0 means the lookup could not be started.
int WinSock_Start_Target(HWND hWnd, const char* name) {
    if (is_numerical_address(name)) {
        numerical_address = 1;
        // SendMessage returns only after the message has been handled, so number_string still
        // holds this address when it is read.
        SendMessage(hWnd, WM_ADDRESS_READY, 0, 0);
        return 1;
    }
    numerical_address = 0;
    hGetHostByName = WSAAsyncGetHostByName(hWnd, WM_ADDRESS_READY, name, lpszHostEntryBuf, sizeof lpszHostEntryBuf);
    if (hGetHostByName == 0) {
        CWinSockErrorBox(WSAGetLastError(), nullptr);
        return 0;
    }
    WinSockGetHostByName = 1;
    Test_Mode = 0;
    return 1;
}

// Picks the target: a proxy first, then the command line, then the dialing directory. Without a
// command line, nothing is started unless Default_Dial is negative. The title is set here only for
// targets given by name; with a proxy it waits for FD_CONNECT.
void WinSock_Auto_Connect(HWND hWnd) {
    bool haveLine = Command_Line_String && *Command_Line_String;
    if (Proxy_Addr[0] && (Default_Dial < 0 || haveLine)) {
        // Without a command line the proxy is told an entry of the directory:
        // with no such entry there is no target, and nothing is looked up.
        if (!haveLine && !selected_dial_entry()) return;
        WinSock_Start_Target(hWnd, Proxy_Addr);
        return;
    }
    if (haveLine) {
        // Makes WinSock_Address_Ready take the port from Cmd_Port and not from a directory entry.
        Use_Cmd_Line = 1;
        if (!parseCommandLine()) {
            CWinSockErrorBox(WSAHOST_NOT_FOUND, nullptr);
            return;
        }
        if (is_numerical_address(Cmd_Address)) {
            WinSock_Start_Target(hWnd, Cmd_Address);
        } else if (WinSock_Start_Target(hWnd, Cmd_Address)) {
            titleWithPort(Cmd_Address, Cmd_Port);
        }
        return;
    }
    DIAL_DIRECTORY* entry = Default_Dial < 0 ? selected_dial_entry() : nullptr;
    if (entry) {
        if (is_numerical_address(entry->dial_number)) {
            WinSock_Start_Target(hWnd, entry->dial_number);
        } else if (WinSock_Start_Target(hWnd, entry->dial_number)) {
            titleWith(entry->dial_name);
        }
    }
}

void WinSock_Address_Ready(HWND hWnd, WPARAM, LPARAM lParam) {
    if (!WinSockStarted) return;
    // For a host name, WinSock_Start_Target has already cleared this when the lookup began.
    if (numerical_address) Test_Mode = 0;
    WinSockGetHostByName = 0;
    int lookupError = WSAGETASYNCERROR(lParam);
    // Only a lookup carries an error code in lParam; for a dotted address the value is ignored.
    if (!numerical_address && lookupError != 0) {
        CWinSockErrorBox(lookupError, nullptr);
        return;
    }
    Local_Echo = 1;
    DIAL_DIRECTORY* entry = nullptr;
    // entry stays null with a command line or a proxy. The choice of port below follows the same
    // two conditions, so it reads entry only when it was set here.
    if (!Use_Cmd_Line && !Proxy_Addr[0]) {
        entry = selected_dial_entry();
        if (!entry) return;  // no such entry: no target
    }
    in_addr address;
    if (numerical_address) {
        address = dotted_address(number_string);
    } else {
        phostent = reinterpret_cast<hostent*>(lpszHostEntryBuf);
        // A result without an address list would be followed through a null pointer below, so it
        // is reported as "no data" instead.
        if (!phostent->h_addr_list || !phostent->h_addr_list[0]) {
            CWinSockErrorBox(WSANO_DATA, nullptr);
            return;
        }
        std::memcpy(&address.s_addr, phostent->h_addr_list[0], 4);
    }
    int port = Proxy_Addr[0] ? Proxy_Port : (Use_Cmd_Line ? Cmd_Port : entry->dial_port);
    char line[300];
    // inet_ntoa returns a buffer that its next call may overwrite, so dotted is used up before
    // anything else converts an address.
    const char* dotted = inet_ntoa(address);
    if (Proxy_Addr[0]) {
        if (numerical_address)
            std::snprintf(line, sizeof line, "Proxy address %s port %d\n\r", dotted, port);
        else
            std::snprintf(line, sizeof line, "Proxy %s address %s port %d\n\r", phostent->h_name, dotted, port);
    } else {
        if (numerical_address)
            std::snprintf(line, sizeof line, "Address %s port %d\n\r", dotted, port);
        else
            std::snprintf(line, sizeof line, "%s address %s port %d\n\r", phostent->h_name, dotted, port);
    }
    IO_String(hWnd, line);
    // Set before the connection is started, so that a write event arriving early sends nothing.
    Wait_For_Connect = 1;
    Sock = socket(AF_INET, SOCK_STREAM, 0);
    if (Sock == INVALID_SOCKET) {
        CWinSockErrorBox(WSAGetLastError(), nullptr);
        return;
    }
    narrate(hWnd, "Socket allocated.\n\r");
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    // Port 0 lets the system choose a free local port; getsockname below finds out which one.
    addr.sin_port = 0;
    addr.sin_addr.s_addr = INADDR_ANY;
    if (bind(Sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == SOCKET_ERROR) {
        CWinSockErrorBox(WSAGetLastError(), nullptr);
        return;
    }
    narrate(hWnd, "Socket bind successful.\n\r");
    int length = sizeof addrAssigned;
    if (getsockname(Sock, reinterpret_cast<sockaddr*>(&addrAssigned), &length) == SOCKET_ERROR) {
        CWinSockErrorBox(WSAGetLastError(), nullptr);
        return;
    }
    Assigned_Port = static_cast<std::int16_t>(ntohs(addrAssigned.sin_port));
    char text[80];
    std::snprintf(text, sizeof text, "Socket assigned port %d.\n\r", Assigned_Port);
    narrate(hWnd, text);
    std::int16_t size = 1000;
    if (setsockopt(Sock, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), 2) == SOCKET_ERROR ||
        setsockopt(Sock, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), 2) == SOCKET_ERROR) {
        CWinSockErrorBox(WSAGetLastError(), nullptr);
        return;
    }
    std::snprintf(text, sizeof text, "Socket buffers set to %d bytes.\n\r", 1000);
    narrate(hWnd, text);
    // Must come before connect, so that its completion is reported. It also makes the socket
    // non-blocking, which is why connect normally fails with WSAEWOULDBLOCK below and that is not
    // treated as an error.
    if (WSAAsyncSelect(Sock, Main_hWnd, WM_SOCKET_EVENT, FD_CONNECT) == SOCKET_ERROR) {
        CWinSockErrorBox(WSAGetLastError(), nullptr);
        return;
    }
    addrServer = sockaddr_in{};
    addrServer.sin_family = AF_INET;
    addrServer.sin_port = htons(static_cast<u_short>(port));
    addrServer.sin_addr = address;
    if (connect(Sock, reinterpret_cast<sockaddr*>(&addrServer), sizeof addrServer) == SOCKET_ERROR) {
        int e = WSAGetLastError();
        if (e != WSAEWOULDBLOCK) CWinSockErrorBox(e, nullptr);
    }
    narrate(hWnd, "Waiting for connection.\n\r");
}

// Handles one socket event, reported by WinSock or posted by this code to itself. The error is in
// the high word of lParam and the event in the low word. The work is done on Sock; the socket
// number in wParam is not looked at.
void WinSock_Event(HWND hWnd, WPARAM, LPARAM lParam) {
    int error = WSAGETSELECTERROR(lParam);
    if (error != 0) {
        CWinSockErrorBox(error, nullptr);
        return;
    }
    switch (WSAGETSELECTEVENT(lParam)) {
        case FD_CONNECT: {
            IO_String(hWnd, "Connected\n\r");
            Wait_For_Connect = 0;
            // A new WSAAsyncSelect replaces the earlier choice of events, so from here on
            // FD_CONNECT is no longer reported.
            if (WSAAsyncSelect(Sock, Main_hWnd, WM_SOCKET_EVENT, FD_READ | FD_WRITE | FD_CLOSE) == SOCKET_ERROR) {
                CWinSockErrorBox(WSAGetLastError(), nullptr);
                return;
            }
            if (Proxy_Addr[0]) {
                // Starts the countdown in Proxy_Tick, which sends the target to the proxy when it
                // reaches 0.
                timer_proxy = 15;
                            if (Command_Line_String && *Command_Line_String) {
                    char title[300];
                    std::snprintf(title, sizeof title, "Zentyl:  %s", Command_Line_String);
                    SetWindowText(Main_hWnd, title);
                } else if (DIAL_DIRECTORY* e = selected_dial_entry()) {
                    titleWith(e->dial_name);
                }
            }
            // Output may have been queued while Wait_For_Connect held it back; this starts sending
            // it. The posted read does no harm when nothing has arrived, since FD_READ ignores
            // WSAEWOULDBLOCK.
            PostMessage(Main_hWnd, WM_SOCKET_EVENT, Sock, MAKELPARAM(FD_WRITE, 0));
            PostMessage(Main_hWnd, WM_SOCKET_EVENT, Sock, MAKELPARAM(FD_READ, 0));
            break;
        }
        case FD_READ: {
            char buffer[2048];
            // Takes at most 2048 bytes per event. WinSock reports FD_READ again after a recv that
            // leaves data behind, so no loop is needed.
            int n = recv(Sock, buffer, sizeof buffer, 0);
            if (n == SOCKET_ERROR) {
                if (WSAGetLastError() != WSAEWOULDBLOCK) MessageBox(Main_hWnd, "Receive error", "", MB_OK);
                return;
            }
            for (int i = 0; i < n; ++i) {
                unsigned char b = static_cast<unsigned char>(buffer[i]);
                // A NUL is dropped as data, but a Telnet command may carry one.
                if (b != 0 || telnet_count > 0) IO_Stream(hWnd, b);
            }
            // Lets any output queued while the bytes were handled go out without waiting for
            // another event.
            PostMessage(Main_hWnd, WM_SOCKET_EVENT, Sock, MAKELPARAM(FD_WRITE, 0));
            break;
        }
        case FD_WRITE: {
            if (Wait_For_Connect) return;
            // Sends at most 100 bytes per event and posts another event for the rest, so other
            // messages get their turn. With 250 bytes queued and each send taking all it is
            // offered, the steps are 100, 100 and 50.
            int n = Winsock_Output_Length < 100 ? Winsock_Output_Length : 100;
            if (n <= 0) return;
            int s = send(Sock, Winsock_Output, n, 0);
            if (s == SOCKET_ERROR) {
                if (WSAGetLastError() == WSAEWOULDBLOCK)
                    PostMessage(Main_hWnd, WM_SOCKET_EVENT, Sock, MAKELPARAM(FD_WRITE, 0));
                else
                    MessageBox(Main_hWnd, "Write error", "", MB_OK);
                return;
            }
            // send may take fewer bytes than offered, so only the s bytes taken are removed. The
            // two ranges can overlap, which memmove allows and memcpy does not.
            std::memmove(Winsock_Output, Winsock_Output + s, static_cast<size_t>(Winsock_Output_Length - s));
            Winsock_Output_Length = static_cast<std::int16_t>(Winsock_Output_Length - s);
            Winsock_Output[Winsock_Output_Length] = 0;
            if (Winsock_Output_Length > 0) {
                // WinSock reports FD_WRITE again only after a send has failed with WSAEWOULDBLOCK,
                // so the remainder needs an event posted here.
                PostMessage(Main_hWnd, WM_SOCKET_EVENT, Sock, MAKELPARAM(FD_WRITE, 0));
                Winsock_Send_Full = 1;
            } else {
                Winsock_Send_Full = 0;
            }
            break;
        }
        case FD_CLOSE: {
            closesocket(Sock);
            // Marks the socket as gone, so that WinSock_Unregister does not close it a second
            // time.
            Sock = INVALID_SOCKET;
            set_idle_title(Main_hWnd);
            IO_String(hWnd, "\n\rConnection closed.\n\r");
            Test_Mode = 1;
            // A session started from the command line ends the program's window along with its
            // connection.
            if (Command_Line_String && *Command_Line_String) SendMessage(Main_hWnd, WM_DESTROY, 0, 0);
            break;
        }
        default: break;
    }
}

// Counts timer_proxy down by one per call and sends the target once, on the call that reaches 0:
// after FD_CONNECT sets 15, that is the fifteenth. At 0 it does nothing until another connection
// sets it.
void Proxy_Tick() {
    if (timer_proxy <= 0) return;
    if (--timer_proxy != 0 || !Proxy_Addr[0]) return;
    if (Command_Line_String && *Command_Line_String) {
        size_t n = std::strlen(Command_Line_String);
        // Room for the command line, a line feed and the NUL; the length passed on, n + 1, leaves
        // the NUL out.
        char* text = static_cast<char*>(std::malloc(n + 2));
        if (!text) return;
        std::memcpy(text, Command_Line_String, n);
        text[n] = '\n';
        text[n + 1] = 0;
        Output_String(text, static_cast<int>(n + 1));
        std::free(text);
        return;
    }
    DIAL_DIRECTORY* entry = selected_dial_entry();
    if (!entry) return;
    char text[250];
    // Gives the proxy the same form as a command line: host, blank, port, then a line feed.
    std::snprintf(text, sizeof text, "%s %d\n", entry->dial_number, entry->dial_port);
    Output_String(text, static_cast<int>(std::strlen(text)));
}
