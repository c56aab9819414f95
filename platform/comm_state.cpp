// The device control block over termios: rate, character format, parity
// checking, flow control. Rates termios has no constant for go through
// termios2.
#include <termios.h>

#include "platform/comm_internal.h"
#include "platform/comm_termios2.h"

namespace comm_internal {

namespace {

// Translates between the DCB and the Linux terminal settings in both directions. SetCommState
// validates the block, edits the flags read from the device, writes them back and then remembers
// the DCB in the port. GetCommState starts from that remembered copy and overwrites the fields the
// device can report. MakeRaw prepares a device while OpenComm opens it, before either can find the
// port. Rates in the table go through termios, others through termios2.
struct Rate {
    unsigned bits;
    speed_t code;
};
constexpr Rate rates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Leaves *code untouched when the rate is not in the table, so the caller must test the result
// before using it.
bool rateCode(unsigned bits, speed_t* code) {
    for (const Rate& r : rates)
        if (r.bits == bits) {
            *code = r.code;
            return true;
        }
    return false;
}

}  // namespace

bool MakeRaw(int fd) {
    termios t;
    if (::tcgetattr(fd, &t) < 0) return false;
    // No input or output processing; flow control and parity checking are
    // the control block's business and stay as they are.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL ignores the modem's carrier line and CREAD enables the receiver; SetCommState sets
    // both again.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK: no data is EAGAIN, and 0 means a hang-up
    t.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace comm_internal

using namespace comm_internal;

int GetCommState(int id, DCB* dcb) {
    Port* p = Find(id);
    if (!p) return IE_NOPEN;
    if (!dcb) return IE_DEFAULT;
    termios t;
    if (p->failed || ::tcgetattr(p->fd, &t) < 0) return IE_HARDWARE;
    DCB d = p->kept;
    d.Id = static_cast<BYTE>(id);
    unsigned bits = 0;
    // Prefers the plain number, which also covers rates without a constant. In the fallback, a
    // code missing from the table leaves the remembered BaudRate in place.
    if (Termios2GetRate(p->fd, &bits)) {
        d.BaudRate = bits;
    } else {
        speed_t code = cfgetospeed(&t);
        for (const Rate& r : rates)
            if (r.code == code) d.BaudRate = r.bits;
    }
    switch (t.c_cflag & CSIZE) {
    case CS5: d.ByteSize = 5; break;
    case CS6: d.ByteSize = 6; break;
    case CS7: d.ByteSize = 7; break;
    default: d.ByteSize = 8; break;
    }
    if (!(t.c_cflag & PARENB))
        d.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        d.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        d.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    // CSTOPB is a single flag, so its meaning depends on the size decoded above: one and a half
    // stop bits with 5 data bits, two otherwise.
    d.StopBits = !(t.c_cflag & CSTOPB) ? ONESTOPBIT : d.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS;
    d.fParity = (t.c_iflag & INPCK) ? 1 : 0;
    d.fOutxCtsFlow = (t.c_cflag & CRTSCTS) ? 1 : 0;
    d.fOutX = (t.c_iflag & IXON) ? 1 : 0;
    d.fInX = (t.c_iflag & IXOFF) ? 1 : 0;
    d.XonChar = static_cast<char>(t.c_cc[VSTART]);
    d.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
    *dcb = d;
    return 0;
}

int SetCommState(const DCB* dcb) {
    if (!dcb) return IE_DEFAULT;
    Port* p = Find(dcb->Id);
    if (!p) return IE_NOPEN;
    if (dcb->ByteSize < 5 || dcb->ByteSize > 8) return IE_BYTESIZE;
    if (dcb->Parity > SPACEPARITY) return IE_DEFAULT;
    if (dcb->StopBits != ONESTOPBIT && dcb->StopBits != TWOSTOPBITS &&
        !(dcb->StopBits == ONE5STOPBITS && dcb->ByteSize == 5))
        return IE_DEFAULT;
    if (dcb->BaudRate == 0) return IE_BAUDRATE;
    termios t;
    if (p->failed || ::tcgetattr(p->fd, &t) < 0) return IE_HARDWARE;

    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // Clears every field that is set below; leftover size, parity or stop bits would otherwise mix
    // with the new ones.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // The range check above keeps the index valid: ByteSize 5 gives index 0 (CS5) and 8 gives
    // index 3 (CS8).
    t.c_cflag |= sizes[dcb->ByteSize - 5] | CLOCAL | CREAD;
    switch (dcb->Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    case MARKPARITY: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (dcb->StopBits != ONESTOPBIT) t.c_cflag |= CSTOPB;
    if (dcb->fOutxCtsFlow) t.c_cflag |= CRTSCTS;
    // A parity error reads as a NUL (no marking) and is counted by the driver.
    t.c_iflag &= ~(INPCK | IGNPAR | PARMRK | IXON | IXOFF);
    if (dcb->fParity) t.c_iflag |= INPCK;
    if (dcb->fOutX) t.c_iflag |= IXON;
    if (dcb->fInX) t.c_iflag |= IXOFF;
    // A zero character means "not given" here and keeps the one the device already has.
    if (dcb->XonChar) t.c_cc[VSTART] = static_cast<cc_t>(dcb->XonChar);
    if (dcb->XoffChar) t.c_cc[VSTOP] = static_cast<cc_t>(dcb->XoffChar);
    speed_t code;
    bool standard = rateCode(dcb->BaudRate, &code);
    if (standard) {
        cfsetispeed(&t, code);
        cfsetospeed(&t, code);
    }
    if (::tcsetattr(p->fd, TCSANOW, &t) < 0) return IE_DEFAULT;
    // Must come after tcsetattr: Termios2SetRate reads the settings back from the device and
    // changes the rate alone, so the new format is kept.
    if (!standard && !Termios2SetRate(p->fd, dcb->BaudRate)) return IE_BAUDRATE;
    // Stored only after the device took everything, so a refused block does not alter what
    // GetCommState or ReadComm's NUL dropping sees.
    p->kept = *dcb;
    return 0;
}
