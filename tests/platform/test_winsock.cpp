// The socket layer against real loopback sockets: registration, the calls
// the network program makes, and the events with WinSock's rules.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/winsock.h"
#include "socket_peer.h"
#include "socket_window.h"

using socket_window::Count;
using socket_window::kEventMessage;
using socket_window::PumpUntil;
using socket_window::Records;

namespace {

// Drives the socket calls against real loopback connections and checks their results, error codes
// and posted events. The first two tests start the library themselves; the others share a fixture
// that starts it, creates a window for the events and opens a listening peer. Most of these tests
// connect through startConnect or connected, act on one end, and pump messages until Count reports
// the expected event. Events arrive as window messages, so a record can only be expected after
// pumping, and a short extra pump shows that nothing more follows.
TEST(WinSockRegistration, AgreesOneOneAndCountsStartUps) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(LOBYTE(data.wVersion), 1);
    EXPECT_EQ(HIBYTE(data.wVersion), 1);
    EXPECT_GT(std::strlen(data.szDescription), 0u);
    WSADATA later;
    // A request for 2.2 succeeds but is answered with 1.1, and it counts as a second start-up.
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &later), 0);
    EXPECT_EQ(later.wVersion, MAKEWORD(1, 1));
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &later), WSAVERNOTSUPPORTED);

    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);  // the last one closes every socket
    // The refused 0.9 request added nothing to the count, so two cleanups balance the two
    // start-ups and a third has nothing to undo.
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    char buffer[64];
    EXPECT_EQ(WSAAsyncGetHostByName(nullptr, 1025, "localhost", buffer, sizeof buffer), 0);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    // The library runs again here so that the old handle is judged on its own: WSAENOTSOCK, not
    // WSANOTINITIALISED, shows that the last cleanup closed it.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(WSACleanup(), 0);
}

TEST(WinSockAddresses, ConvertBetweenTextAndNetworkOrder) {
    // A little-endian machine has to swap the two bytes, 0x1234 to 0x3412; a big-endian one
    // already holds network order.
    EXPECT_EQ(htons(0x1234), std::endian::native == std::endian::little ? 0x3412 : 0x1234);
    EXPECT_EQ(ntohl(htonl(0x01020304)), 0x01020304u);
    EXPECT_EQ(inet_addr("127.0.0.1"), htonl(0x7F000001));
    EXPECT_EQ(inet_addr("not an address"), INADDR_NONE);
    EXPECT_EQ(inet_addr(""), INADDR_NONE);
    EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
    in_addr a;
    a.s_addr = inet_addr("10.1.2.3");
    EXPECT_STREQ(inet_ntoa(a), "10.1.2.3");

    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    char name[40] = {};
    EXPECT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_GT(std::strlen(name), 0u);
    // One byte has room for the terminator only, so the name cannot fit. The call fails, yet it
    // still replaces the 'x' with a zero and leaves a valid empty string.
    char tiny[1] = {'x'};
    EXPECT_EQ(gethostname(tiny, 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(tiny[0], 0);
    WSACleanup();
}

class WinSockEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        hwnd = socket_window::Create();
        ASSERT_NE(hwnd, nullptr);
        listener = socket_peer::Listen(&port);
    }
    void TearDown() override {
        // The hook goes first because a test's lambda may capture locals by reference, and those
        // are gone by now.
        socket_window::Hook() = nullptr;
        if (peer >= 0) socket_peer::Close(peer);
        socket_peer::Close(listener);
        // This closes the sockets a test left open while the window that receives their events
        // still exists.
        WSACleanup();
        DestroyWindow(hwnd);
    }

    // The network program's steps: socket, bind, getsockname, buffers of
    // 1000 bytes given as 16-bit values, events, a non-blocking connect.
    SOCKET startConnect(std::uint16_t toPort, long events) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        sockaddr_in local;
        local.sin_family = AF_INET;
        // Port 0 lets the system choose, so getsockname below must report a port other than 0.
        local.sin_port = 0;
        local.sin_addr.s_addr = INADDR_ANY;
        EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
        sockaddr_in assigned;
        int length = sizeof assigned;
        EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&assigned), &length), 0);
        EXPECT_NE(ntohs(assigned.sin_port), 0);
        std::int16_t size = 1000;
        EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), 2), 0);
        EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<char*>(&size), 2), 0);
        // Events are requested before connect so that its outcome cannot be missed. The request
        // also makes the socket non-blocking, which is why connect normally returns
        // WSAEWOULDBLOCK.
        EXPECT_EQ(WSAAsyncSelect(s, hwnd, kEventMessage, events), 0);
        sockaddr_in server;
        server.sin_family = AF_INET;
        server.sin_port = htons(toPort);
        server.sin_addr.s_addr = inet_addr("127.0.0.1");
        connectResult = connect(s, reinterpret_cast<sockaddr*>(&server), sizeof server);
        // Saved at once, since later calls can replace the last error. It has a meaning only when
        // connectResult is SOCKET_ERROR.
        connectError = WSAGetLastError();
        return s;
    }

    // Connected, the peer accepted, FD_CONNECT (and FD_WRITE) told.
    SOCKET connected() {
        SOCKET s = startConnect(port, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
        EXPECT_EQ(connectResult, SOCKET_ERROR);
        EXPECT_EQ(connectError, WSAEWOULDBLOCK);
        // FD_WRITE comes after FD_CONNECT, so waiting for it covers both. The peer can accept
        // afterwards because the system completes the handshake for a listening socket by itself.
        EXPECT_TRUE(PumpUntil([&] { return Count(s, FD_WRITE) == 1; }));
        peer = socket_peer::Accept(listener, 5000);
        EXPECT_GE(peer, 0);
        return s;
    }

    std::string receive(SOCKET s, int length) {
        // Returns what a single recv delivers, possibly less than length. End of stream and
        // failure both give an empty string, so tests that must tell them apart call recv
        // directly.
        std::string out(static_cast<std::size_t>(length), '\0');
        int n = recv(s, out.data(), length, 0);
        out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return out;
    }

    HWND hwnd = nullptr;
    // A peer of -1 means there is none to close; a test that closes the peer itself sets it back
    // to -1 so that TearDown does not close it twice.
    int listener = -1, peer = -1;
    std::uint16_t port = 0;
    int connectResult = 0, connectError = 0;
};

TEST_F(WinSockEvents, ConnectIsToldOnceAndFdWriteFollowsWhenAskedFor) {
    SOCKET s = startConnect(port, FD_CONNECT);
    EXPECT_EQ(connectResult, SOCKET_ERROR);
    EXPECT_EQ(connectError, WSAEWOULDBLOCK);
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_CONNECT) == 1; }));
    // The high word carries the error code, and 0 means the connection succeeded.
    EXPECT_EQ(Records()[0].high, 0);
    peer = socket_peer::Accept(listener, 5000);
    ASSERT_GE(peer, 0);
    PumpMessagesFor(50);
    EXPECT_EQ(Records().size(), 1u) << "only FD_CONNECT was asked for";

    // The new request replaces the old event mask. The connection has been writable for a while,
    // so FD_WRITE must be posted on the strength of the request itself, without a new change on
    // the socket.
    ASSERT_EQ(WSAAsyncSelect(s, hwnd, kEventMessage, FD_READ | FD_WRITE | FD_CLOSE), 0);
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_WRITE) == 1; }));
    PumpMessagesFor(50);
    EXPECT_EQ(Count(s, FD_WRITE), 1);
    EXPECT_EQ(Count(s, FD_READ), 0);
    EXPECT_EQ(Count(s, FD_CONNECT), 1);
}

TEST_F(WinSockEvents, ARefusedConnectionIsToldByFdConnect) {
    SOCKET s = startConnect(socket_peer::ClosedPort(), FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE);
    // Loopback may refuse within connect itself or only later. In the first case the error is
    // already known and there is no event to wait for.
    if (connectResult == SOCKET_ERROR && connectError != WSAEWOULDBLOCK) {
        EXPECT_EQ(connectError, WSAECONNREFUSED);  // refused at once
        return;
    }
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_CONNECT) == 1; }));
    EXPECT_EQ(Records()[0].high, WSAECONNREFUSED);
    PumpMessagesFor(50);
    EXPECT_EQ(Records().size(), 1u) << "a failed connection tells nothing more";
    char c;
    // The handle outlives the failed attempt: send reports a missing connection rather than a bad
    // socket, and closesocket still succeeds.
    EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
    EXPECT_EQ(recv(s, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinSockEvents, DataBothWaysFollowsTheReadRules) {
    SOCKET s = connected();
    ASSERT_EQ(Records().size(), 2u);
    EXPECT_EQ(Records()[0].low, FD_CONNECT);
    EXPECT_EQ(Records()[1].low, FD_WRITE);

    ASSERT_TRUE(socket_peer::SendAll(peer, "hello", 1000));
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_READ) == 1; }));
    ASSERT_TRUE(socket_peer::SendAll(peer, " world", 1000));
    PumpMessagesFor(50);
    EXPECT_EQ(Count(s, FD_READ), 1) << "no second FD_READ before recv";

    // Reading 3 of the 11 bytes leaves "lo world", 8 bytes, and this recv is what allows the next
    // FD_READ.
    EXPECT_EQ(receive(s, 3), "hel");
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_READ) == 2; })) << "data left: FD_READ again";
    std::string rest;
    // The condition does the reading itself. An attempt that finds nothing adds an empty string,
    // so it can be repeated until all 8 bytes are there.
    ASSERT_TRUE(PumpUntil([&] {
        rest += receive(s, 2048);
        return rest.size() >= 8;
    }));
    EXPECT_EQ(rest, "lo world");
    // How many FD_READ the loop caused depends on how the bytes arrived, so the later checks
    // compare with this count instead of a fixed number.
    int reads = Count(s, FD_READ);
    PumpMessagesFor(50);
    EXPECT_EQ(Count(s, FD_READ), reads) << "nothing left: no FD_READ";
    char c;
    EXPECT_EQ(recv(s, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    EXPECT_EQ(send(s, "ping", 4, 0), 4);
    EXPECT_EQ(socket_peer::Read(peer, 4, 2000), "ping");
    ASSERT_TRUE(socket_peer::SendAll(peer, "x", 1000));
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_READ) == reads + 1; }));
    EXPECT_EQ(receive(s, 10), "x");
    EXPECT_EQ(Count(s, FD_CLOSE), 0);
}

TEST_F(WinSockEvents, APeersCloseComesOnceAfterItsData) {
    SOCKET s = connected();
    ASSERT_TRUE(socket_peer::SendAll(peer, "bye", 1000));
    socket_peer::Close(peer);
    peer = -1;
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_READ) == 1; }));
    PumpMessagesFor(50);
    EXPECT_EQ(Count(s, FD_CLOSE), 0) << "FD_CLOSE waits for the data to be read";
    EXPECT_EQ(receive(s, 2048), "bye");
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_CLOSE) == 1; }));
    EXPECT_EQ(Records().back().low, FD_CLOSE);
    EXPECT_EQ(Records().back().high, 0);
    PumpMessagesFor(50);
    EXPECT_EQ(Count(s, FD_CLOSE), 1);
    char c;
    // A result of 0 is the end of the stream, and reading it must not bring a second FD_CLOSE.
    EXPECT_EQ(recv(s, &c, 1, 0), 0);
    PumpMessagesFor(50);
    EXPECT_EQ(Count(s, FD_CLOSE), 1);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(WinSockEvents, APeersResetIsToldAsConnectionReset) {
    SOCKET s = connected();
    socket_peer::Reset(peer);
    peer = -1;
    ASSERT_TRUE(PumpUntil([&] { return Count(s, FD_CLOSE) == 1; }));
    // An orderly close has 0 here; the reset is told apart only by this code.
    EXPECT_EQ(Records().back().high, WSAECONNRESET);
    PumpMessagesFor(50);
    EXPECT_EQ(Count(s, FD_CLOSE), 1);
}

TEST_F(WinSockEvents, ALargeSendUnderBackPressureArrivesWholeAndInOrder) {
    SOCKET s = connected();
    socket_peer::SetReceiveBuffer(peer, 4096);
    std::string data(2 * 1024 * 1024, '\0');
    // The i / 251 term makes neighbouring pieces differ. Without it bytes 0 and 4096 would both be
    // 0, as 7 * 4096 is a multiple of 256; with it byte 4096 is 16, so a lost or swapped piece
    // shows.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);

    std::atomic<bool> blocked{false};
    std::string received;
    std::thread reader([&] {
        // Reading starts only once a send has blocked, so the buffers really fill up. After 500
        // waits of 10 ms, about 5 seconds, it starts regardless and the join below can finish.
        for (int i = 0; i < 500 && !blocked; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        received = socket_peer::Read(peer, data.size(), 60000);
    });
    std::size_t sent = 0;
    int wouldBlock = 0;
    // Sends until all is gone or a send fails. It advances by what send accepted, which may be
    // less than the piece offered, so the next call resumes at the right byte.
    auto pushMore = [&] {
        while (sent < data.size()) {
            int piece = static_cast<int>(std::min<std::size_t>(4096, data.size() - sent));
            int n = send(s, data.data() + sent, piece, 0);
            if (n == SOCKET_ERROR) {
                EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
                ++wouldBlock;
                blocked = true;
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    };
    socket_window::Hook() = [&](const socket_window::Record& r) {
        if (r.low == FD_WRITE) pushMore();
    };
    // The first push is made by hand because connected() has already used up the initial FD_WRITE;
    // from here on each FD_WRITE resumes the sending.
    pushMore();
    bool done = PumpUntil([&] { return sent == data.size(); }, 60000);
    // The join comes before any look at received, which the thread writes without a lock.
    reader.join();
    EXPECT_TRUE(done);
    EXPECT_GT(wouldBlock, 0);
    // The count includes the FD_WRITE from connecting, so it may exceed the number of blocked
    // sends.
    EXPECT_GE(Count(s, FD_WRITE), wouldBlock) << "each blocked send is followed by FD_WRITE";
    EXPECT_EQ(received.size(), data.size());
    EXPECT_TRUE(received == data) << "bytes arrive whole and in order";
}

TEST_F(WinSockEvents, CallsRefuseWhatTheyCannotDo) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
    std::int16_t size = 1000;
    // One byte is too short even for the 16-bit value that startConnect passes with length 2.
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size), 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
    EXPECT_EQ(socket(99, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
    EXPECT_EQ(WSAAsyncSelect(0x7777, hwnd, kEventMessage, FD_READ), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

    SOCKET c = startConnect(port, FD_CONNECT);
    EXPECT_EQ(connectError, WSAEWOULDBLOCK);
    sockaddr_in server;
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = inet_addr("127.0.0.1");
    // No message is pumped between the two connects, and the first is still expected to count as
    // under way. Once FD_CONNECT has been received, the same call reports WSAEISCONN instead.
    EXPECT_EQ(connect(c, reinterpret_cast<sockaddr*>(&server), sizeof server), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEALREADY);
    ASSERT_TRUE(PumpUntil([&] { return Count(c, FD_CONNECT) == 1; }));
    EXPECT_EQ(connect(c, reinterpret_cast<sockaddr*>(&server), sizeof server), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEISCONN);
    EXPECT_EQ(WSACancelBlockingCall(), SOCKET_ERROR);
}

}  // namespace
