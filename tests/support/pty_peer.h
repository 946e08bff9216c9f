#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "doubles/temp_folder.h"
#include "simulator/pty/pseudo_terminal.h"

namespace kl720::test {

// The far end of a pseudo-terminal, played by a script on its own thread.
class PtyPeer {
  public:
    explicit PtyPeer(sim::PseudoTerminal& pty) : pty_(pty) {}
    ~PtyPeer() { join(); }

    void run(std::function<void(PtyPeer&)> script) {
        thread_ = std::thread([this, script = std::move(script)] { script(*this); });
    }
    void join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    // Up to `count` bytes, stopping early after `silenceMs` without a byte.
    std::vector<std::uint8_t> take(std::size_t count, int silenceMs = 2000) {
        std::vector<std::uint8_t> bytes;
        while (bytes.size() < count) {
            const auto byte = pty_.readByte(silenceMs);
            if (!byte) {
                break;
            }
            bytes.push_back(*byte);
        }
        return bytes;
    }
    void send(std::vector<std::uint8_t> bytes) { pty_.write(bytes); }
    static void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    sim::PseudoTerminal& pty() { return pty_; }

  private:
    sim::PseudoTerminal& pty_;
    std::thread thread_;
};

}  // namespace kl720::test
