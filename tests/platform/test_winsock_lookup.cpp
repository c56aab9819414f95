// Host lookups: answered by a message, the host entry in the caller's
// buffer, resolver failures as WinSock codes, and cancelling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/winsock.h"
#include "socket_window.h"

using socket_window::kLookupMessage;
using socket_window::PumpUntil;
using socket_window::Records;

namespace {

// Looks up host names asynchronously and checks both the answering message and the host entry
// written into the caller's buffer. The fixture starts the library, creates the window and fills
// the buffer with a pattern; lookUp starts a request and pumps until a record arrives. In that
// record wParam is the task handle, high the error and low a length. The cancelling tests start
// requests directly and check that no answer comes.
class WinSockLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        hwnd = socket_window::Create();
        // The pattern makes a write visible, so tests can show that bytes past the given length,
        // or the buffer of a cancelled lookup, were left alone.
        std::memset(buffer, 0xAA, sizeof buffer);
    }
    void TearDown() override {
        WSACleanup();
        DestroyWindow(hwnd);
    }
    // Starts a lookup and waits for its answer.
    socket_window::Record lookUp(const char* name, int length = 1024) {
        WORD task = WSAAsyncGetHostByName(hwnd, kLookupMessage, name, buffer, length);
        EXPECT_NE(task, 0);
        // A resolver that cannot reach its servers takes its time-outs.
        EXPECT_TRUE(PumpUntil([] { return !Records().empty(); }, 90000)) << name;
        // The EXPECT above does not stop the function, so an empty list must be caught before it
        // is indexed.
        if (Records().empty()) return {};
        EXPECT_EQ(Records()[0].wParam, task);
        return Records()[0];
    }
    std::string firstAddress() {
        const hostent* h = reinterpret_cast<const hostent*>(buffer);
        in_addr a;
        std::memcpy(&a.s_addr, h->h_addr_list[0], 4);
        return inet_ntoa(a);
    }

    HWND hwnd = nullptr;
    // The tests read a hostent, which holds pointers, straight from the start of the buffer, so it
    // has to be aligned for them.
    alignas(8) char buffer[1024];
};

TEST_F(WinSockLookup, LocalhostGivesItsNameAndLoopbackAddress) {
    socket_window::Record r = lookUp("localhost");
    ASSERT_EQ(r.high, 0);
    const hostent* h = reinterpret_cast<const hostent*>(buffer);
    EXPECT_STREQ(h->h_name, "localhost");
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    EXPECT_EQ(firstAddress(), "127.0.0.1");
    EXPECT_EQ(h->h_aliases[0], nullptr);
    // Everything lies inside the buffer, within the length told.
    EXPECT_GT(r.low, 0);
    EXPECT_LE(r.low, 1024);
    EXPECT_GE(h->h_name, buffer);
    EXPECT_LT(h->h_name + std::strlen(h->h_name), buffer + r.low);
}

TEST_F(WinSockLookup, ADottedAddressIsItsOwnAnswer) {
    socket_window::Record r = lookUp("10.1.2.3");
    ASSERT_EQ(r.high, 0);
    EXPECT_EQ(firstAddress(), "10.1.2.3");
    EXPECT_EQ(reinterpret_cast<const hostent*>(buffer)->h_addr_list[1], nullptr);
}

TEST_F(WinSockLookup, ANameThatCannotResolveGivesAHostError) {
    // The .invalid domain is reserved and never resolves. The exact code depends on the resolver,
    // since a machine without a network may report a temporary failure, so the whole range is
    // accepted.
    socket_window::Record r = lookUp("no-such-host.invalid");
    EXPECT_GE(r.high, WSAHOST_NOT_FOUND);
    EXPECT_LE(r.high, WSANO_DATA);
}

TEST_F(WinSockLookup, ABufferTooSmallGivesNoBuffersAndIsNotOverrun) {
    socket_window::Record r = lookUp("localhost", 24);
    EXPECT_EQ(r.high, WSAENOBUFS);
    // On this failure low holds the length required rather than the length used, so a caller can
    // retry with a larger buffer.
    EXPECT_GT(r.low, 24) << "the size needed";
    for (std::size_t i = 24; i < sizeof buffer; ++i) ASSERT_EQ(static_cast<unsigned char>(buffer[i]), 0xAA);
}

TEST_F(WinSockLookup, ACancelledLookupNeverAnswers) {
    WORD task = WSAAsyncGetHostByName(hwnd, kLookupMessage, "localhost", buffer, sizeof buffer);
    ASSERT_NE(task, 0);
    EXPECT_EQ(WSACancelAsyncRequest(task), 0);
    // A second lookup, started after, shows when the first would have come.
    char other[1024];
    WORD second = WSAAsyncGetHostByName(hwnd, kLookupMessage, "localhost", other, sizeof other);
    ASSERT_TRUE(PumpUntil([] { return !Records().empty(); }, 30000));
    // The second answer alone does not prove that the first is gone, so a late one gets another
    // 100 ms to appear.
    PumpMessagesFor(100);
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].wParam, second);
    for (unsigned char c : buffer) ASSERT_EQ(c, 0xAA) << "the cancelled lookup's buffer is untouched";
    EXPECT_EQ(WSACancelAsyncRequest(task), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(WinSockLookup, TheLastCleanupCancelsPendingLookups) {
    ASSERT_NE(WSAAsyncGetHostByName(hwnd, kLookupMessage, "localhost", buffer, sizeof buffer), 0);
    // SetUp made the only start-up, so this cleanup is the last one and has to drop the pending
    // request.
    EXPECT_EQ(WSACleanup(), 0);
    PumpMessagesFor(300);
    EXPECT_TRUE(Records().empty());
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);  // for TearDown
}

TEST_F(WinSockLookup, ALookupNeedsANameAndABuffer) {
    EXPECT_EQ(WSAAsyncGetHostByName(hwnd, kLookupMessage, nullptr, buffer, sizeof buffer), 0);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(WSAAsyncGetHostByName(hwnd, kLookupMessage, "localhost", nullptr, 10), 0);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

}  // namespace
