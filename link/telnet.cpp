/*
 * Interprets Telnet commands from the host, one byte per call. Telnet_Byte appends the byte to
 * telnet_buffer and tests what is held against a chain of patterns. A match empties the buffer and
 * may answer through Output_String or change Local_Echo; without one the bytes wait for the next
 * call. The caller must therefore deliver a command's bytes in order, starting with its IAC, as
 * the first byte is not checked.
 */
#include "link/telnet.h"
#include <cstdio>
#include "app/startup.h"
#include "link/send.h"
#include "terminal/interpreter.h"

std::uint8_t telnet_buffer[100];
std::uint8_t telnet_count = 0;
std::int16_t IAC_Send = 0;
std::int16_t Local_Echo = 0;
std::int16_t WINSOCK_DEBUG = 0;

namespace {

enum : unsigned char {
    IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, GA = 249, SE = 240,
    BINARY = 0, ECHO_OPT = 1, SGA = 3, TTYPE = 24, TTYPE_SEND = 1, TTYPE_IS = 0,
};

void narrate(const char* text) {
    if (WINSOCK_DEBUG) IO_String(Main_hWnd, text);
}

// Compares the second byte and, unless b3 is left at -1, the third.
bool held(int n, int b2, int b3 = -1) {
    return telnet_count == n && telnet_buffer[1] == b2 && (b3 < 0 || telnet_buffer[2] == b3);
}

}  // namespace

void Telnet_Byte(unsigned char cin) {
    if (telnet_count >= 6) telnet_count = 0;  // never more than six are held
    telnet_buffer[telnet_count++] = cin;
    const int n = telnet_count;
    const std::uint8_t* b = telnet_buffer;

    if (held(3, DO, TTYPE)) {                                            // 1
        telnet_count = 0;
        narrate("Request TELOPT_TTYPE\n\r");
        // The closing zero is not sent on the network; it ends the text for Output_String, which
        // also measures it with strlen.
        const char answer[] = {char(IAC), char(WONT), char(TTYPE), 0};
        Output_String(answer, 3);
    } else if (held(2, IAC)) {                                           // 2
        telnet_count = 0;
        // A doubled IAC stands for one data byte 255, so it goes to the terminal; the flag is set
        // before IO_Stream runs.
        IAC_Send = 1;
        IO_Stream(Main_hWnd, IAC);
    } else if (n == 6 && b[1] == SB && b[2] == TTYPE && b[3] == TTYPE_SEND && b[4] == IAC && b[5] == SE) {  // 3
        telnet_count = 0;
        narrate("Responding to TELOPT_TTYPE with vt100\n\r");
        char answer[16];
        std::snprintf(answer, sizeof answer, "%c%c%c%c%s%c%c\n", IAC, SB, TTYPE, TTYPE_IS, "vt100", IAC, SE);
        // Four leading bytes, five of "vt100", two closing bytes and the newline make 12. The
        // length is given outright because TTYPE_IS is a zero byte, where strlen would stop.
        Output_String(answer, 12);
    } else if (held(3, DONT, TTYPE)) {                                   // 4
        telnet_count = 0;
        narrate("TELOPT_TTYPE is ignored\n\r");
    } else if (n == 3 && b[2] == SGA) {                                  // 5
        telnet_count = 0;
        narrate("TELOPT_SGA is ignored\n\r");
    } else if (held(3, WILL, ECHO_OPT) || held(3, DONT, ECHO_OPT)) {     // 6, 7
        telnet_count = 0;
        narrate("TELOPT_ECHO is off\n\r");
        Local_Echo = 0;
    } else if (held(3, DO, ECHO_OPT)) {                                  // 8
        telnet_count = 0;
        narrate("DO TELOPT_ECHO\n\r");
    } else if (held(3, WONT, ECHO_OPT) || held(2, GA)) {                 // 9, 10
        telnet_count = 0;
        narrate("TELOPT_ECHO is on\n\r");
        Local_Echo = 1;
    } else if (held(3, WILL, BINARY)) {                                  // 11
        telnet_count = 0;
        narrate("TELOPT_BINARY is used\n\r");
    } else if (n == 3 && b[1] >= WILL && b[1] <= DONT && b[2] >= 26) {   // 12
        telnet_count = 0;
        narrate("TELOPT ignored\n\r");
        Local_Echo = 1;
    } else if (n >= 6) {                                                 // 13
        telnet_count = 0;
        for (int i = 0; i < n; ++i) {
            char line[48];
            std::snprintf(line, sizeof line, "Unknown Telnet Recieve: x%2x:%3d\n\r", b[i], b[i]);
            IO_String(Main_hWnd, line);
        }
    }
}
