// The single send path to the host: the serial port, the network send queue
// (drained by the socket events), or, in test mode, the screen.
#include "link/send.h"

#include <cstring>

#include "app/startup.h"
#include "link/network.h"
#include "link/serial.h"
#include "platform/message_queue.h"
#include "terminal/interpreter.h"

std::int16_t Test_Mode = 0;
// A positive value routes Output_String to the serial port; is_send_wait consults the network
// queue only when this is negative and reports 0 for zero.
std::int16_t DefCommPort = 0;
std::int16_t Port_Swapped = 0;
char Winsock_Output[4001];
std::int16_t Winsock_Output_Length = 0;
std::int16_t Winsock_Send_Full = 0;
unsigned char last_output_char = 0;

void Output_String(const char* strout, int len) {
    if (!strout) return;
    if (DefCommPort > 0 && !Test_Mode && !Port_Swapped) {
        if (len > 0) Output_Comm(strout, len);
    } else if (Test_Mode || Port_Swapped) {
        // This branch ignores len and shows the text up to its terminating zero.
        IO_String(Main_hWnd, strout);
    } else {
        if (len < 0) len = 0;
        // The queue holds 4000 bytes plus a terminator: with 3990 queued and len 25, ten bytes are
        // copied and the rest are dropped.
        if (Winsock_Output_Length + len > 4000) len = 4000 - Winsock_Output_Length;
        std::memcpy(Winsock_Output + Winsock_Output_Length, strout, static_cast<std::size_t>(len));
        Winsock_Output_Length = static_cast<std::int16_t>(Winsock_Output_Length + len);
        Winsock_Output[Winsock_Output_Length] = 0;
        // WM_USER + 3 is message 1027, so WinSock_Event gets a write event for the newly queued
        // bytes.
        PostMessage(Main_hWnd, WM_USER + 3, Sock, MAKELPARAM(FD_WRITE, 0));
    }
    std::size_t n = std::strlen(strout);
    if (n > 0) last_output_char = static_cast<unsigned char>(strout[n - 1]);
}

int is_send_wait() {
    if (DefCommPort == 0) return 0;
    if (DefCommPort > 0) return is_comm_send_wait();
    return Winsock_Output_Length > 0 ? 1 : Winsock_Send_Full;
}
