// A communications-driver-like serial port interface over termios.
//
// COM1..COM4 open the device paths given by the port resolver (by default
// /dev/ttyS0../dev/ttyS3), non-blocking, exclusive and without becoming the
// controlling terminal. Results follow the driver's conventions: OpenComm
// gives a port id (0 or more) or a negative IE_ code; ReadComm's result is
// negative while a line error waits to be fetched with GetCommError.
#pragma once
#include <string>

#include "platform/types.h"

// OpenComm, SetCommState and GetCommState failures.
constexpr int IE_BADID = -1;     // no such port name
constexpr int IE_OPEN = -2;      // already open (here or by another program)
constexpr int IE_NOPEN = -3;     // not open
constexpr int IE_MEMORY = -4;
constexpr int IE_DEFAULT = -5;   // settings the device does not take
constexpr int IE_HARDWARE = -10; // the device cannot be opened or is not a serial device
constexpr int IE_BYTESIZE = -11;
constexpr int IE_BAUDRATE = -12;

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;  // only with 5 data bits
constexpr BYTE TWOSTOPBITS = 2;

// The error word (GetCommError).
constexpr WORD CE_RXOVER = 0x0001;    // receive buffer overrun
constexpr WORD CE_OVERRUN = 0x0002;   // character overrun
constexpr WORD CE_RXPARITY = 0x0004;
constexpr WORD CE_FRAME = 0x0008;
constexpr WORD CE_BREAK = 0x0010;
constexpr WORD CE_TXFULL = 0x0100;    // the transmit queue could not take everything
constexpr WORD CE_PTO = 0x0200;
constexpr WORD CE_IOE = 0x0400;       // the device failed or went away
constexpr WORD CE_DNS = 0x0800;
constexpr WORD CE_OOP = 0x1000;
constexpr WORD CE_MODE = 0x8000;

// COMSTAT status bits.
constexpr BYTE CSTF_CTSHOLD = 0x01;
constexpr BYTE CSTF_DSRHOLD = 0x02;
constexpr BYTE CSTF_RLSDHOLD = 0x04;
constexpr BYTE CSTF_XOFFHOLD = 0x08;
constexpr BYTE CSTF_XOFFSENT = 0x10;
constexpr BYTE CSTF_EOF = 0x20;
constexpr BYTE CSTF_TXIM = 0x40;  // a character waits to be sent ahead of the queue

// The device control block. BaudRate is the plain rate in bits per second
// (any rate the device takes). Fields the system has no setting for are
// kept by the port as given: fOutxDsrFlow (no DSR flow control on Linux),
// XonLim and XoffLim (the kernel's own thresholds apply), fBinary (the port
// is always raw), EofChar, EvtChar, PeChar.
struct DCB {
    BYTE Id = 0;
    DWORD BaudRate = 0;
    BYTE ByteSize = 8;  // 5..8
    BYTE Parity = NOPARITY;
    BYTE StopBits = ONESTOPBIT;
    unsigned fBinary : 1 = 1;
    unsigned fRtsDisable : 1 = 0;
    unsigned fParity : 1 = 0;        // check received parity
    unsigned fOutxCtsFlow : 1 = 0;   // hold output while CTS is off (RTS/CTS)
    unsigned fOutxDsrFlow : 1 = 0;
    unsigned fDtrDisable : 1 = 0;
    unsigned fOutX : 1 = 0;          // XON/XOFF on output
    unsigned fInX : 1 = 0;           // XON/XOFF on input
    unsigned fPeChar : 1 = 0;
    unsigned fNull : 1 = 0;          // drop received NUL bytes
    unsigned fChEvt : 1 = 0;
    unsigned fDtrflow : 1 = 0;
    unsigned fRtsflow : 1 = 0;
    char XonChar = 0x11;
    char XoffChar = 0x13;
    WORD XonLim = 0;
    WORD XoffLim = 0;
    char PeChar = 0;
    char EofChar = 0;
    char EvtChar = 0;
    WORD TxDelay = 0;
};

struct COMSTAT {
    BYTE status = 0;  // CSTF_ bits
    UINT cbInQue = 0;   // bytes received, not yet read
    UINT cbOutQue = 0;  // bytes still to be sent
};

// "COM1".."COM4" (any case, an optional ':'). The queue sizes: the receive
// side is the system's own; the transmit queue holds what the device cannot
// take at once, up to `transmitQueue` bytes.
int OpenComm(const char* name, UINT receiveQueue, UINT transmitQueue);
// Sends what is still queued (waiting at most about a second), then closes.
int CloseComm(int id);
int GetCommState(int id, DCB* dcb);
int SetCommState(const DCB* dcb);  // the port is dcb->Id
// Reads what has arrived, without waiting. While a line error waits the
// result is negative, its magnitude the bytes read (-1 when none was read,
// with a NUL stored). 0 for a port that is not open.
int ReadComm(int id, void* buffer, int size);
// Queues bytes for sending; gives how many were taken (CE_TXFULL when not
// all). 0 for a port that is not open or has failed.
int WriteComm(int id, const void* buffer, int size);
// Gives and clears the error word; `status` (may be null) gets the queues.
// A device that failed or went away reports CE_IOE once; the port then
// neither reads nor writes until it is closed.
int GetCommError(int id, COMSTAT* status);

// Why the last OpenComm failed: the device path and the system's reason.
const char* GetCommOpenFailure();

// The device path of a port number 1..4. The program installs a resolver
// (for example one that reads the user's settings); an empty answer, or no
// resolver, gives /dev/ttyS0../dev/ttyS3.
using CommPortResolver = std::string (*)(int portNumber);
void SetCommPortResolver(CommPortResolver resolver);
std::string CommPortPath(int portNumber);
