// Serial ports: opening, reading, writing, the error word, closing.
// Line errors come from the driver's counters (TIOCGICOUNT) where the device
// keeps them; a device that fails or hangs up reports CE_IOE once and is
// then left alone, so nothing spins on a vanished port.
#include "platform/comm.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/comm_internal.h"

namespace comm_internal {

namespace {
// Keeps up to four open serial devices in a fixed table, indexed by the id that OpenComm returns,
// and reads and writes them without waiting. Outgoing bytes the kernel refuses stay in the port's
// queue; drain pushes them out, called by the read, write, status and close functions and by a Qt
// notifier that is enabled while the queue holds something. Errors gather in one word per port,
// which makes ReadComm's results negative until GetCommError fetches and clears it. A failed port
// keeps its table slot until CloseComm.
Port ports[kPorts];
CommPortResolver resolver = nullptr;
std::string openFailure;

// The queue is dropped because it can no longer be sent, and the notifier is disabled so it does
// not keep firing. The failed flag outlives CE_IOE: GetCommError clears the error word, but the
// flag goes away only when CloseComm replaces the whole Port.
void fail(Port& p) {
    p.error |= CE_IOE;
    p.failed = true;
    p.transmit.clear();
    if (p.writable) p.writable->setEnabled(false);
}

// A failure of the device itself, as opposed to "try again later".
bool deviceGone(int e) { return e != EAGAIN && e != EWOULDBLOCK && e != EINTR; }

// New line errors since the last look, from the driver's counters.
void readCounters(Port& p) {
    if (!p.haveCounters || p.failed) return;
    serial_icounter_struct now{};
    if (ioctl(p.fd, TIOCGICOUNT, &now) < 0) return;
    // Inequality with the stored baseline is enough: a frame count going from 3 to 5 sets CE_FRAME
    // once.
    if (now.frame != p.counters.frame) p.error |= CE_FRAME;
    if (now.overrun != p.counters.overrun) p.error |= CE_OVERRUN;
    if (now.parity != p.counters.parity) p.error |= CE_RXPARITY;
    if (now.brk != p.counters.brk) p.error |= CE_BREAK;
    if (now.buf_overrun != p.counters.buf_overrun) p.error |= CE_RXOVER;
    p.counters = now;
}

// Hands queued bytes to the device as far as it takes them.
void drain(Port& p) {
    while (!p.failed && !p.transmit.empty()) {
        ssize_t n = ::write(p.fd, p.transmit.data(), p.transmit.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            if (deviceGone(errno)) fail(p);
            break;
        }
        // A write may be partial: if 4 of 10 bytes are accepted, the other 6 stay at the front for
        // the next attempt.
        p.transmit.erase(0, static_cast<std::size_t>(n));
    }
    // An idle port is nearly always writable, so a notifier left on with an empty queue would fire
    // endlessly.
    if (p.writable) p.writable->setEnabled(!p.failed && !p.transmit.empty());
}

int portNumber(const char* name) {
    if (!name) return 0;
    // Short names are handled by the order of the tests: "C" fails on its terminator at index 1,
    // before index 2 is read.
    if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
        std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
        std::toupper(static_cast<unsigned char>(name[2])) != 'M')
        return 0;
    if (name[3] < '1' || name[3] > '0' + kPorts) return 0;
    // "COM1" and "COM1:" pass; "COM10" is refused because index 4 holds a digit.
    if (name[4] != 0 && !(name[4] == ':' && name[5] == 0)) return 0;
    return name[3] - '0';
}

}  // namespace

Port* Find(int id) {
    if (id < 0 || id >= kPorts || ports[id].fd < 0) return nullptr;
    return &ports[id];
}

}  // namespace comm_internal

using namespace comm_internal;

void SetCommPortResolver(CommPortResolver r) { resolver = r; }

std::string CommPortPath(int number) {
    if (number < 1 || number > kPorts) return {};
    std::string path = resolver ? resolver(number) : std::string();
    if (path.empty()) path = "/dev/ttyS" + std::to_string(number - 1);
    return path;
}

const char* GetCommOpenFailure() { return openFailure.c_str(); }

int OpenComm(const char* name, UINT, UINT transmitQueue) {
    int number = portNumber(name);
    if (number == 0) {
        openFailure = std::string(name ? name : "(none)") + ": not a serial port name";
        return IE_BADID;
    }
    int id = number - 1;
    Port& p = ports[id];
    if (p.fd >= 0) {
        openFailure = p.path + ": already open";
        return IE_OPEN;
    }
    std::string path = CommPortPath(number);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int e = errno;
        openFailure = path + ": " + std::strerror(e);
        return e == EBUSY ? IE_OPEN : IE_HARDWARE;
    }
    if (!::isatty(fd)) {
        ::close(fd);
        openFailure = path + ": not a serial device";
        return IE_HARDWARE;
    }
    // TIOCEXCL makes later opens by others fail with EBUSY, which the open call above reports as
    // IE_OPEN.
    if (::ioctl(fd, TIOCEXCL) < 0 || !MakeRaw(fd)) {
        int e = errno;
        ::close(fd);
        openFailure = path + ": " + std::strerror(e);
        return IE_HARDWARE;
    }
    // Starts from a fresh Port, so that no error bits, queue or settings from an earlier use of
    // this id survive.
    p = Port{};
    p.fd = fd;
    p.path = path;
    p.transmitLimit = transmitQueue;
    // Takes the counters' present values as the baseline, so errors from before the open are not
    // reported.
    p.haveCounters = ::ioctl(fd, TIOCGICOUNT, &p.counters) == 0;
    p.writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
    p.writable->setEnabled(false);
    // The callback captures the id rather than a Port pointer and looks it up again, so a closed
    // port is simply ignored.
    QObject::connect(p.writable.get(), &QSocketNotifier::activated, [id] {
        if (Port* q = Find(id)) drain(*q);
    });
    openFailure.clear();
    return id;
}

int CloseComm(int id) {
    Port* p = Find(id);
    if (!p) return IE_NOPEN;
    // What is still queued gets a bounded chance to go out; the system
    // would otherwise wait up to half a minute on a port held by flow control.
    using Clock = std::chrono::steady_clock;
    auto end = Clock::now() + std::chrono::milliseconds(1000);
    bool drained = false;
    while (!p->failed && Clock::now() < end) {
        drain(*p);
        int waiting = 0;
        // An empty queue here is not enough: TIOCOUTQ also has to show that the kernel's own
        // output buffer is empty. A device that cannot answer counts as drained.
        if (p->transmit.empty() && (::ioctl(p->fd, TIOCOUTQ, &waiting) < 0 || waiting == 0)) {
            drained = true;
            break;
        }
        // Waits at most 10 ms per round, so the one-second limit is checked often even when the
        // port never becomes writable.
        pollfd pf{p->fd, POLLOUT, 0};
        ::poll(&pf, 1, 10);
    }
    // Only what is stuck is thrown away: on a pseudo-terminal a flush would
    // also discard what the far end has not read yet.
    if (!drained) ::tcflush(p->fd, TCOFLUSH);
    // The notifier goes before the descriptor, because it must not watch a number that is closed
    // and may be reused.
    p->writable.reset();
    ::close(p->fd);
    *p = Port{};
    return 0;
}

int ReadComm(int id, void* buffer, int size) {
    Port* p = Find(id);
    if (!p || !buffer || size <= 0) return 0;
    char* out = static_cast<char*>(buffer);
    int got = 0;
    if (!p->failed) {
        drain(*p);
        ssize_t n;
        do n = ::read(p->fd, out, static_cast<std::size_t>(size));
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            got = static_cast<int>(n);
        } else if (n == 0) {
            fail(*p);  // a hung-up line (VMIN 1: no data is EAGAIN, not 0)
        } else if (deviceGone(errno)) {
            fail(*p);
        }
        readCounters(*p);
    }
    // Compacts the buffer in place: bytes 41 00 42 become 41 42 and the count drops from 3 to 2.
    // If nothing but NULs arrived, the count is 0 and the result is the same as for no data.
    if (got > 0 && p->kept.fNull) {
        int kept = 0;
        for (int i = 0; i < got; ++i)
            if (out[i] != 0) out[kept++] = out[i];
        got = kept;
    }
    if (p->error == 0) return got;
    // Minus zero would look like a quiet line, so -1 signals an error without data.
    if (got == 0) {
        out[0] = 0;
        return -1;
    }
    return -got;
}

int WriteComm(int id, const void* buffer, int size) {
    Port* p = Find(id);
    if (!p || p->failed || !buffer || size <= 0) return 0;
    const char* in = static_cast<const char*>(buffer);
    drain(*p);
    int taken = 0;
    // Writes directly only when nothing is queued; otherwise the new bytes would overtake older
    // ones.
    if (p->transmit.empty()) {
        for (;;) {
            ssize_t n = ::write(p->fd, in, static_cast<std::size_t>(size));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (deviceGone(errno)) {
                    fail(*p);
                    return 0;
                }
                n = 0;
            }
            taken = static_cast<int>(n);
            break;
        }
    }
    std::size_t rest = static_cast<std::size_t>(size - taken);
    // With a limit of 1000 and 990 bytes queued there is room for 10, so 25 remaining bytes give
    // 10 queued, 15 refused and CE_TXFULL. The caller must offer the refused bytes again.
    std::size_t room = p->transmitLimit > p->transmit.size() ? p->transmitLimit - p->transmit.size() : 0;
    std::size_t queued = rest < room ? rest : room;
    p->transmit.append(in + taken, queued);
    if (queued < rest) p->error |= CE_TXFULL;
    if (p->writable) p->writable->setEnabled(!p->transmit.empty());
    return taken + static_cast<int>(queued);
}

int GetCommError(int id, COMSTAT* status) {
    Port* p = Find(id);
    if (!p) {
        if (status) *status = COMSTAT{};
        return 0;
    }
    if (!p->failed) {
        drain(*p);
        readCounters(*p);
    }
    if (status) {
        *status = COMSTAT{};
        int waiting = 0;
        if (!p->failed && ::ioctl(p->fd, FIONREAD, &waiting) == 0 && waiting > 0)
            status->cbInQue = static_cast<UINT>(waiting);
        waiting = 0;
        if (!p->failed && ::ioctl(p->fd, TIOCOUTQ, &waiting) == 0 && waiting > 0)
            status->cbOutQue = static_cast<UINT>(waiting);
        // Adds the port's own queue to the kernel's count, so the caller sees both places where
        // bytes can wait.
        status->cbOutQue += static_cast<UINT>(p->transmit.size());
        int lines = 0;
        if (!p->failed && ::ioctl(p->fd, TIOCMGET, &lines) == 0) {
            if (p->kept.fOutxCtsFlow && !(lines & TIOCM_CTS)) status->status |= CSTF_CTSHOLD;
            if (p->kept.fOutxDsrFlow && !(lines & TIOCM_DSR)) status->status |= CSTF_DSRHOLD;
        }
    }
    // Read last, so the word includes errors that the drain and counter check above have just
    // found.
    WORD error = p->error;
    p->error = 0;
    return error;
}
