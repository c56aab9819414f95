// termios2 rates: BOTHER with the rate in c_ispeed/c_ospeed.
#include "platform/comm_termios2.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>

// Sets and reads a device's line rate as a plain number of bits per second.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

bool Termios2SetRate(int fd, unsigned rate) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) < 0) return false;
    // Both rate codes are cleared first, because BOTHER combined with leftover bits would select a
    // different code.
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = rate;
    t.c_ispeed = rate;
    return ioctl(fd, TCSETS2, &t) == 0;
}

bool Termios2GetRate(int fd, unsigned* rate) {
    struct termios2 t;
    if (ioctl(fd, TCGETS2, &t) < 0) return false;
    *rate = t.c_ospeed;
    return true;
}
