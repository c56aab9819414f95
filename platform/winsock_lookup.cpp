// Asynchronous host lookups. Each lookup runs the resolver on a worker
// thread; the worker hands its result to the main thread through a queued
// call, and only there is the caller's buffer written and the answer
// posted, so a cancelled lookup can never touch either.
#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/message_queue.h"
#include "platform/winsock_internal.h"
#include "platform/winsock_sys.h"

namespace {

struct Task {
    HWND hwnd = nullptr;
    u_int message = 0;
    char* buffer = nullptr;
    int length = 0;
};
std::map<WORD, Task> tasks;  // main thread only
WORD nextTask = 1;

// The main-thread object that workers post their results to; cleared under
// the lock when it goes away with the application. The lock is never
// destroyed: a worker may still be resolving while the process exits.
std::mutex& receiverLock = *new std::mutex;
QObject* receiver = nullptr;

bool ensureReceiver() {
    std::lock_guard<std::mutex> guard(receiverLock);
    if (receiver) return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    receiver = new QObject(app);
    QObject::connect(receiver, &QObject::destroyed, [] {
        std::lock_guard<std::mutex> g(receiverLock);
        receiver = nullptr;
    });
    return true;
}

WORD newTaskHandle() {
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        WORD h = nextTask;
        nextTask = nextTask == 0xFFFF ? 1 : static_cast<WORD>(nextTask + 1);
        if (!tasks.count(h)) return h;
    }
    return 0;
}

// Lays out the host entry: the record, the (empty) alias list, the address
// list, the addresses and the name, each list at pointer alignment. As many
// addresses as fit are kept; with no room for one, the size needed.
int writeHostEntry(const winsock_sys::LookupResult& r, char* buffer, int length, int* needed) {
    constexpr std::size_t ptr = sizeof(char*);
    auto align = [](std::size_t v) { return (v + ptr - 1) / ptr * ptr; };
    std::size_t nameSize = r.officialName.size() + 1;
    auto sizeFor = [&](std::size_t n) { return align(sizeof(hostent)) + ptr + (n + 1) * ptr + n * 4 + nameSize; };
    std::size_t room = static_cast<std::size_t>(length);
    std::size_t count = r.addresses.size();
    while (count > 1 && sizeFor(count) > room) --count;
    if (sizeFor(count) > room) {
        *needed = static_cast<int>(sizeFor(r.addresses.size()));
        return WSAENOBUFS;
    }
    std::size_t aliasesAt = align(sizeof(hostent));
    std::size_t listAt = aliasesAt + ptr;
    std::size_t addressesAt = listAt + (count + 1) * ptr;
    std::size_t nameAt = addressesAt + count * 4;
    char* null = nullptr;
    std::memcpy(buffer + aliasesAt, &null, ptr);
    for (std::size_t i = 0; i < count; ++i) {
        char* p = buffer + addressesAt + i * 4;
        std::memcpy(p, &r.addresses[i], 4);
        std::memcpy(buffer + listAt + i * ptr, &p, ptr);
    }
    std::memcpy(buffer + listAt + count * ptr, &null, ptr);
    std::memcpy(buffer + nameAt, r.officialName.c_str(), nameSize);
    hostent h;
    h.h_name = buffer + nameAt;
    h.h_aliases = reinterpret_cast<char**>(buffer + aliasesAt);
    h.h_addrtype = AF_INET;
    h.h_length = 4;
    h.h_addr_list = reinterpret_cast<char**>(buffer + listAt);
    std::memcpy(buffer, &h, sizeof h);
    *needed = static_cast<int>(sizeFor(count));
    return 0;
}

void deliver(WORD handle, const winsock_sys::LookupResult& result) {
    auto it = tasks.find(handle);
    if (it == tasks.end()) return;  // cancelled
    Task task = it->second;
    tasks.erase(it);
    int error = result.error, size = 0;
    if (error == 0) error = writeHostEntry(result, task.buffer, task.length, &size);
    PostMessage(task.hwnd, task.message, handle,
                MAKELPARAM(static_cast<WORD>(std::min(size, 0xFFFF)), static_cast<WORD>(error)));
}

}  // namespace

namespace winsock_internal {
void CancelAllLookups() { tasks.clear(); }
}  // namespace winsock_internal

WORD WSAAsyncGetHostByName(HWND hWnd, u_int message, const char* name, char* buffer, int bufferLength) {
    if (!winsock_internal::Started()) return 0;
    if (!name || !buffer || bufferLength <= 0) {
        winsock_internal::SetError(WSAEFAULT);
        return 0;
    }
    if (!ensureReceiver()) {
        winsock_internal::SetError(WSASYSNOTREADY);
        return 0;
    }
    WORD handle = newTaskHandle();
    if (handle == 0) {
        winsock_internal::SetError(WSAENOBUFS);
        return 0;
    }
    tasks[handle] = Task{hWnd, message, buffer, bufferLength};
    std::string target(name);
    try {
        std::thread([handle, target] {
            winsock_sys::LookupResult result = winsock_sys::Lookup(target);
            std::lock_guard<std::mutex> guard(receiverLock);
            if (receiver)
                QMetaObject::invokeMethod(
                    receiver, [handle, result] { deliver(handle, result); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        tasks.erase(handle);
        winsock_internal::SetError(WSAENOBUFS);
        return 0;
    }
    return handle;
}

int WSACancelAsyncRequest(WORD task) {
    if (!winsock_internal::Started()) return SOCKET_ERROR;
    if (tasks.erase(task) == 0) {
        winsock_internal::SetError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    return 0;
}
