// A host for the tests: a loopback listener below port 32768 (the terminal
// reads a command-line port as a signed 16-bit number) that accepts one
// connection, records what arrives and sends what a test scripts. It is
// polled from the test's message pump, so no thread is involved.
#pragma once
#include <cstddef>
#include <string>

class ScriptedHost {
public:
    ScriptedHost();
    ~ScriptedHost();
    int port() const { return port_; }
    // Accepts a waiting connection and reads what has arrived; call often.
    void poll();
    bool connected() const { return client_ >= 0; }
    bool closedByPeer() const { return peerClosed_; }
    const std::string& received() const { return received_; }
    void clearReceived() { received_.clear(); }
    void send(const std::string& bytes);
    // Queues bytes that poll() sends as the socket takes them, so that a
    // flood larger than the socket's buffers never waits for the program.
    void sendLater(const std::string& bytes);
    std::size_t pendingOutput() const { return pending_.size() - pendingAt_; }
    void close();   // an orderly close
    void reset();   // a close that resets the connection
private:
    int listener_ = -1;
    int client_ = -1;
    int port_ = 0;
    bool peerClosed_ = false;
    std::string received_;
    std::string pending_;
    std::size_t pendingAt_ = 0;
};

// A loopback port that refuses connections: bound, never listening, and
// held for the test's life so that no other test's host can take it.
struct RefusingPort {
    RefusingPort();
    ~RefusingPort();
    int port = 0;
    int fd = -1;
};
