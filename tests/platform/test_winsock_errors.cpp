// System and resolver errors become WinSock codes; what has no counterpart
// lands outside the WinSock numbers.
#include <gtest/gtest.h>
#include <netdb.h>

#include <cerrno>

#include "platform/winsock_sys.h"

namespace {

// Checks the two functions that turn system errno values and getaddrinfo failures into WinSock
// codes. The expected codes are written as plain numbers, so the tests do not depend on the WSA
// constants. One test covers errors with a counterpart, one those without, and one the resolver's
// failures.
TEST(WinSockErrors, SystemErrorsMapOntoWinSockCodes) {
    struct Case {
        int errnoValue, code;
    };
    const Case cases[] = {
        {0, 0},
        {EINTR, 10004},         {EBADF, 10009},          {EACCES, 10013},       {EFAULT, 10014},
        {EINVAL, 10022},        {EMFILE, 10024},         {EAGAIN, 10035},       {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},   {EALREADY, 10037},       {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},
        {EMSGSIZE, 10040},      {EPROTOTYPE, 10041},     {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
        {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},    {EADDRNOTAVAIL, 10049},  {ENETDOWN, 10050},     {ENETUNREACH, 10051},
        {ENETRESET, 10052},     {ECONNABORTED, 10053},   {ECONNRESET, 10054},   {ENOBUFS, 10055},
        {EISCONN, 10056},       {ENOTCONN, 10057},       {ESHUTDOWN, 10058},    {EPIPE, 10058},
        {ETOOMANYREFS, 10059},  {ETIMEDOUT, 10060},      {ECONNREFUSED, 10061}, {ELOOP, 10062},
        {ENAMETOOLONG, 10063},  {EHOSTDOWN, 10064},      {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},
        {EUSERS, 10068},        {EDQUOT, 10069},         {ESTALE, 10070},       {EREMOTE, 10071},
    };
    // Several errors may share a code, as ESHUTDOWN and EPIPE share 10058, so a failure prints the
    // errno value to identify the row.
    for (const Case& c : cases) EXPECT_EQ(winsock_sys::ErrorFromErrno(c.errnoValue), c.code) << c.errnoValue;
}

TEST(WinSockErrors, AnErrorWithNoCounterpartFallsOutsideTheTable) {
    for (int e : {ENOENT, EIO, ENOSPC, EROFS}) {
        int code = winsock_sys::ErrorFromErrno(e);
        // The code must not be mistaken for a real WinSock error, nor for success, which is 0. An
        // event keeps only 16 bits of it: 0x10001 would arrive as 1.
        EXPECT_TRUE(code < 10000 || code > 11004) << e << " -> " << code;
        EXPECT_NE(code, 0);
        EXPECT_LE(code, 0xFFFF) << "must fit the high word of an event";
    }
}

TEST(WinSockErrors, ResolverFailuresMapOntoTheLookupCodes) {
    EXPECT_EQ(winsock_sys::ErrorFromResolver(0), 0);
    EXPECT_EQ(winsock_sys::ErrorFromResolver(EAI_NONAME), 11001);
    EXPECT_EQ(winsock_sys::ErrorFromResolver(EAI_AGAIN), 11002);
    // Failures without a lookup code of their own, such as lack of memory or a system error, count
    // as non-recoverable, 11003.
    EXPECT_EQ(winsock_sys::ErrorFromResolver(EAI_FAIL), 11003);
    EXPECT_EQ(winsock_sys::ErrorFromResolver(EAI_MEMORY), 11003);
    EXPECT_EQ(winsock_sys::ErrorFromResolver(EAI_SYSTEM), 11003);
    EXPECT_EQ(winsock_sys::ErrorFromResolver(EAI_NODATA), 11004);
    EXPECT_EQ(winsock_sys::ErrorFromResolver(EAI_ADDRFAMILY), 11004);
}

}  // namespace
