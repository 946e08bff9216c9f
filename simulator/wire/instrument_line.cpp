#include "simulator/wire/instrument_line.h"

#include <cstdio>

namespace kl720::sim {

namespace {

constexpr int kPollMs = 20;

std::string parityName(char parity) {
    switch (parity) {
        case 'O':
            return "odd";
        case 'E':
            return "even";
        case 'M':
            return "mark";
        case 'S':
            return "space";
        default:
            return "no";
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> lineSettingProblems(const LineSettings& settings) {
    std::vector<std::pair<std::string, std::string>> problems;
    if (settings.dataBits != 8) {
        problems.emplace_back("data-bits",
                              std::to_string(settings.dataBits) + " data bits instead of 8");
    }
    if (settings.parity != 'N') {
        problems.emplace_back("parity", parityName(settings.parity) + " parity instead of none");
    }
    if (settings.stopBits != 2) {
        problems.emplace_back("stop-bits",
                              std::to_string(settings.stopBits) +
                                  (settings.stopBits == 1 ? " stop bit" : " stop bits") +
                                  " instead of 2");
    }
    if (!settings.raw) {
        problems.emplace_back("raw",
                              "a line that is not raw (translation, echo or software flow control "
                              "on) instead of a raw one");
    }
    return problems;
}

InstrumentLine::InstrumentLine(PseudoTerminal& terminal, WireTrace& trace,
                               const RunControl& control, bool paceAtLineRate,
                               unsigned adapterLatencyMs, Complaint complain)
    : terminal_(terminal),
      trace_(trace),
      control_(control),
      pace_(paceAtLineRate),
      adapter_(adapterLatencyMs),
      complain_(std::move(complain)) {
    clock_.reset(LineClock::Clock::now());
    start();
}

void InstrumentLine::start() {
    adapter_.start(LineClock::Clock::now());
}

std::uint8_t InstrumentLine::receive() {
    std::optional<std::uint8_t> byte = terminal_.readByte(0);
    while (!byte) {
        clock_.noteLineEmpty(LineClock::Clock::now());
        control_.checkpoint();
        byte = terminal_.readByte(kPollMs);
        if (byte) {
            clock_.noteLineEmpty(LineClock::Clock::now());
        }
    }
    // The latest moment the PC can have written the byte: a byte found waiting was written before
    // the look that found it.
    const LineClock::TimePoint seen = LineClock::Clock::now();
    heldByAdapter_ = LineClock::Duration::zero();
    gapAfterAnswer_.reset();
    if (lastHandedOver_) {
        gapAfterAnswer_ = AnswerGap{*lastHandedOver_, seen - handedOverAt_, pcWroteAhead_};
        lastHandedOver_.reset();
    }
    const LineSettings settings = checkedSettings(*byte);
    LineClock::TimePoint when = LineClock::Clock::now();
    if (pace_ && settings.bitsPerSecond != 0) {
        // No sleep here: the instrument only shows what it made of the byte through its next
        // byte, which waits for this arrival. One wake-up per answer instead of one per byte
        // keeps the answers in time on a busy machine.
        when = clock_.arrival(LineClock::byteTime(settings.bitsPerSecond));
    } else {
        clock_.noteEvent(when);
    }
    trace_.received(when, *byte);
    return *byte;
}

void InstrumentLine::send(std::uint8_t byte) {
    const LineSettings settings = terminal_.lineSettings();
    LineClock::TimePoint when = LineClock::Clock::now();
    if (pace_ && settings.bitsPerSecond != 0) {
        when = clock_.departure(LineClock::byteTime(settings.bitsPerSecond));
        const LineClock::TimePoint delivery = adapter_.delivery(when);
        clock_.noteReachedPc(delivery);
        if (!lastHandedOver_) {
            // The first byte since the PC's last one: the PC waits for it, so it leaves on its
            // time and not later by the thread's wake-up.
            control_.sleepUntilOnTime(delivery);
        } else {
            // A byte that follows another in one burst goes out as the thread wakes, no sooner
            // than its time; the burst keeps the wire's pace, as each byte's time counts from the
            // previous one's, and holding a core for each byte would buy nothing but its last.
            control_.sleepUntil(delivery);
        }
    } else {
        // The instrument sends on at once; only its bytes wait in the adapter.
        when -= heldByAdapter_;
        clock_.noteEvent(when);
        if (adapter_.holdsBack()) {
            const LineClock::TimePoint waitFrom = LineClock::Clock::now();
            control_.sleepUntil(adapter_.delivery(when));
            heldByAdapter_ += LineClock::Clock::now() - waitFrom;
        }
    }
    while (!terminal_.waitWritable(kPollMs)) {
        control_.checkpoint();
    }
    // Taken before the write: the PC cannot have the byte any sooner. A byte of the PC's already
    // waiting here was sent without the byte, however late this thread gets to read it once the
    // write has woken the PC.
    pcWroteAhead_ = terminal_.inputWaiting();
    handedOverAt_ = LineClock::Clock::now();
    lastHandedOver_ = byte;
    terminal_.writeByte(byte);
    trace_.sent(when, byte);
}

void InstrumentLine::pause(unsigned ms) {
    const std::chrono::milliseconds duration(ms);
    if (pace_) {
        control_.sleepUntil(clock_.pause(duration));
    } else {
        control_.sleepFor(duration);
    }
}

void InstrumentLine::reset() {
    terminal_.discardInput();
    clock_.reset(LineClock::Clock::now());
    lastHandedOver_.reset();
    gapAfterAnswer_.reset();
    heldByAdapter_ = LineClock::Duration::zero();
}

LineSettings InstrumentLine::checkedSettings(std::uint8_t byte) {
    const LineSettings settings = terminal_.lineSettings();
    for (const auto& [key, problem] : lineSettingProblems(settings)) {
        char text[160];
        std::snprintf(text, sizeof text, "Line settings: the PC sent %02Xh on a line set to %s.",
                      byte, problem.c_str());
        complain_("line " + key, text);
    }
    rateOfLastByte_ = settings.bitsPerSecond;
    return settings;
}

}  // namespace kl720::sim
