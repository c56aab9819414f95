// System and resolver errors mapped onto the WinSock codes.
#include <netdb.h>

#include <cerrno>

#include "platform/winsock_sys.h"

namespace winsock_sys {

namespace {
// The codes are written out as numbers because <netdb.h> and platform/winsock.h may not share a
// source file; each has to be kept equal to its constant in that header by hand.
constexpr int unmappedBase = 20000;  // WSA_UNMAPPED_BASE
}

// Results have to fit 16 bits, since they also travel in the high word of an event message's
// lParam.
int ErrorFromErrno(int e) {
    switch (e) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES:
    case EPERM: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE:
    case ENFILE: return 10024;
    // On Linux EAGAIN has the same value, so a separate case for it would be a duplicate label and
    // not compile.
    case EWOULDBLOCK: return 10035;  // EAGAIN too
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;  // ENOTSUP too
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS:
    case ENOMEM: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN:
    case EPIPE: return 10058;  // sending on a connection already shut
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    case EREMOTE: return 10071;
    // On Linux ENOENT is 2, so it comes out as 20002 and the system's number can still be read
    // back.
    default: return unmappedBase + e;
    }
}

// Takes a getaddrinfo result, which is numbered apart from errno and so can't go through
// ErrorFromErrno.
int ErrorFromResolver(int result) {
    switch (result) {
    case 0: return 0;
    case EAI_NONAME: return 11001;  // no such name
    case EAI_AGAIN: return 11002;   // temporary failure
#ifdef EAI_NODATA
    // This code and the next are extensions that some systems lack, hence the guards.
    case EAI_NODATA: return 11004;  // the name exists but has no address
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    default: return 11003;  // other failures
    }
}

}  // namespace winsock_sys
