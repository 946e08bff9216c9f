#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/serial_port.h"

namespace kl720::test {

// A clock that moves only when the code under test pauses or waits on the line, so that a test
// of a 5 s limit takes no real time.
class FakeTick : public TickSource {
  public:
    explicit FakeTick(Tick start = 0) : now_(start) {}
    Tick now() override { return now_; }
    // A pause lasts until the tick has passed `ms`, as on the real clock: ms + 1.
    void pauseMs(std::uint32_t ms) override { now_ += ms + 1; }
    void advance(std::uint32_t ms) { now_ += ms; }

  private:
    Tick now_;
};

// The port seam played in memory: what the code under test writes goes to a script, which
// answers with bytes that arrive at given moments on the fake clock. A read waits for the next
// byte up to the 40 ms time-out, and the clock moves on by the time it waited.
class ScriptedPort : public SerialPort {
  public:
    // Called with each write as the driver takes it (a block arrives whole).
    using Peer = std::function<void(ScriptedPort& port, const std::vector<std::uint8_t>& bytes)>;

    explicit ScriptedPort(FakeTick& clock) : SerialPort(clock), clock_(clock) {}

    void setPeer(Peer peer) { peer_ = std::move(peer); }

    // The peer's answer: `bytes` arrive `afterMs` from now, one after the other.
    void answer(const std::vector<std::uint8_t>& bytes, std::uint32_t afterMs = 0) {
        Tick at = clock_.now() + afterMs;
        for (std::uint8_t byte : bytes) {
            // Arrivals keep their order even when a later answer is given a shorter delay.
            if (!incoming_.empty() && ticksBetween(at, incoming_.back().at) < 0x80000000u) {
                at = incoming_.back().at;
            }
            incoming_.push_back({at, byte});
        }
    }
    // The driver holds the write that is being made for `ms` (a line stopped by flow control).
    void holdWrite(std::uint32_t ms) { clock_.advance(ms); }

    // Everything written, in order, and each write on its own.
    const std::vector<std::uint8_t>& written() const { return written_; }
    const std::vector<std::vector<std::uint8_t>>& writes() const { return writes_; }
    std::size_t pendingAnswers() const { return incoming_.size(); }

    // The open and the line settings as the code under test left them.
    int opens = 0;
    int closes = 0;
    std::uint32_t baudRate = 0;
    int parity = -1;
    int byteSize = -1;
    int stopBits = -1;
    // What the next open reports when it should fail.
    OpenFailure refuseNextOpen = OpenFailure::None;
    // The system reports the port held gone (an adapter pulled out), until the next open.
    bool gone = false;

    void close() override {
        if (open_) {
            ++closes;
        }
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    bool heldPortGone() const override { return open_ && gone; }
    std::string deviceForPort(int portNumber) const override {
        return "COM" + std::to_string(portNumber);
    }

    void writeByte(std::uint8_t byte) override { writeBlock(1, &byte); }
    void writeBlock(std::size_t count, const std::uint8_t* bytes) override {
        if (!open_ || count == 0) {
            return;
        }
        if (count > kLargestBlock) {
            count = kLargestBlock;
        }
        std::vector<std::uint8_t> block(bytes, bytes + count);
        written_.insert(written_.end(), block.begin(), block.end());
        writes_.push_back(block);
        if (peer_) {
            peer_(*this, block);
        }
    }
    bool readByte(std::uint8_t& place) override {
        if (!open_) {
            // A closed port's read returns at once, as the system's does; the clock still moves
            // on, as the real one does under a wait that keeps reading a closed port.
            clock_.advance(1);
            return false;
        }
        const Tick now = clock_.now();
        if (!incoming_.empty()) {
            const std::uint32_t wait = ticksBetween(now, incoming_.front().at);
            const bool alreadyThere = wait >= 0x80000000u;  // arrived before now
            if (alreadyThere || wait <= kReadTimeoutMs) {
                if (!alreadyThere) {
                    clock_.advance(wait);
                }
                place = incoming_.front().byte;
                incoming_.pop_front();
                return true;
            }
        }
        clock_.advance(kReadTimeoutMs);
        return false;
    }

    bool setBaudRate(std::uint32_t bitsPerSecond) override {
        baudRate = bitsPerSecond;
        return open_;
    }
    bool setParity(std::uint8_t code) override {
        parity = code;
        return open_;
    }
    bool setByteSize(std::uint8_t dataBits) override {
        byteSize = dataBits;
        return open_;
    }
    bool setStopBits(std::uint8_t code) override {
        stopBits = code;
        return open_;
    }

  protected:
    PortOpening openHandle(const std::string& device) override {
        if (refuseNextOpen != OpenFailure::None) {
            const OpenFailure failure = refuseNextOpen;
            refuseNextOpen = OpenFailure::None;
            return {false, failure, 0, device};
        }
        ++opens;
        open_ = true;
        gone = false;
        return {true, OpenFailure::None, 0, device};
    }

  private:
    struct Arrival {
        Tick at;
        std::uint8_t byte;
    };

    FakeTick& clock_;
    Peer peer_;
    bool open_ = false;
    std::deque<Arrival> incoming_;
    std::vector<std::uint8_t> written_;
    std::vector<std::vector<std::uint8_t>> writes_;
};

}  // namespace kl720::test
