// The open ports, shared by the files of the serial layer.
#pragma once
#include <linux/serial.h>

#include <memory>
#include <string>

#include "platform/comm.h"

class QSocketNotifier;

namespace comm_internal {

constexpr int kPorts = 4;

struct Port {
    int fd = -1;
    std::string path;
    DCB kept;                // fields the system has no setting for
    std::string transmit;    // bytes the device has not taken yet
    std::size_t transmitLimit = 0;
    WORD error = 0;          // the error word, until GetCommError
    bool failed = false;     // the device went away: no more I/O
    bool haveCounters = false;
    serial_icounter_struct counters{};
    std::unique_ptr<QSocketNotifier> writable;
};

// The open port with this id, or nullptr.
Port* Find(int id);

// Settings (comm_state.cpp): raw mode kept on the device.
bool MakeRaw(int fd);

}  // namespace comm_internal
