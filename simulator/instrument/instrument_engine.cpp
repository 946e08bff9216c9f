/*
 * Plays the instrument as sequential code on one thread: run() repeats session(), and a session
 * goes from the zero byte through the loader stages to one of two monitors. Sessions never return;
 * a stop, a power cycle or an idle zero byte leaves them as an exception, and powerUp() resets the
 * state before the next one. receive() passes bytes through taken(), which checks the line rate
 * and logs them for the monitor; answer() applies the faults before it sends. Other threads read
 * the phase and the byte logs under stateMutex_ and replace the faults under faultsMutex_.
 */
#include "simulator/instrument/instrument_engine.h"

#include <chrono>
#include <cstdio>

namespace kl720::sim {

namespace {

std::string hexByte(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

// A stop hides a silence, and a silence hides value and delay. An FFh sent 50 ms late in place of
// 06h reads "answers FFh instead of 06h 50 ms late".
std::string faultDescription(const AnswerPlan& plan, std::uint8_t normalAnswer) {
    if (plan.stopSending) {
        return "stops sending";
    }
    if (!plan.send) {
        return "stays silent instead of answering " + hexByte(normalAnswer);
    }
    std::string text = "answers " + hexByte(plan.value);
    if (plan.value != normalAnswer) {
        text.append(" instead of ").append(hexByte(normalAnswer));
    }
    if (plan.delayMs != 0) {
        text.append(" ").append(std::to_string(plan.delayMs)).append(" ms late");
    }
    return text;
}

}  // namespace

InstrumentEngine::InstrumentEngine(InstrumentConfig config)
    : config_(std::move(config)),
      trace_(config_.tracePath),
      line_(terminal_, trace_, control_, config_.paceAtLineRate, config_.adapterLatencyMs,
            [this](const std::string& key, const std::string& text) { violationOnce(key, text); }),
      flash_(config_.flashImagePath),
      data_(config_.dataPath) {
    setFaults(config_.faults);
    note("power-up 1 in bootstrap mode");
}

// Joins the thread; destroying a std::thread that is still joinable would end the process.
InstrumentEngine::~InstrumentEngine() {
    stop();
}

void InstrumentEngine::start() {
    if (thread_.joinable()) {
        return;
    }
    // Drops a request left over from stop(), which would otherwise end the new thread.
    control_.clear();
    if (startedBefore_) {
        powerUp("the simulator was started again", false);
    }
    startedBefore_ = true;
    line_.start();
    thread_ = std::thread([this] { run(); });
}

void InstrumentEngine::stop() {
    if (!thread_.joinable()) {
        return;
    }
    control_.requestStop();
    thread_.join();
    // Done after the join, when the instrument's thread can no longer touch the flash and the
    // trace.
    flash_.settle();
    trace_.flush();
}

void InstrumentEngine::powerCycle() {
    // powerUp changes state that belongs to the instrument's thread, so a running thread gets a
    // request and does it itself.
    if (thread_.joinable()) {
        control_.requestPowerCycle();
    } else {
        powerUp("the operator cycled the power", false);
    }
}

void InstrumentEngine::setFaults(std::vector<Fault> faults) {
    // The whole list is checked before the swap, so a throw from checkFault would leave the old
    // faults in place.
    for (const Fault& fault : faults) {
        checkFault(fault);
    }
    std::lock_guard lock(faultsMutex_);
    faults_ = std::move(faults);
}

std::vector<std::uint8_t> InstrumentEngine::receivedByMonitor() const {
    std::lock_guard lock(stateMutex_);
    return receivedByMonitor_;
}

std::map<std::uint32_t, std::uint8_t> InstrumentEngine::loadedByLoader() const {
    std::lock_guard lock(stateMutex_);
    return loaded_;
}

InstrumentEngine::Phase InstrumentEngine::phase() const {
    std::lock_guard lock(stateMutex_);
    return phase_;
}

// Tests the phase before waiting, so it returns at once if p is already reached; a phase that
// comes and goes before this thread wakes is missed.
bool InstrumentEngine::waitForPhase(Phase p, unsigned timeoutMs) const {
    std::unique_lock lock(stateMutex_);
    return phaseChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&] { return phase_ == p; });
}

void InstrumentEngine::run() {
    bool zeroAlreadyTaken = false;
    bool broken = false;
    while (true) {
        try {
            // Waits inside the try block, so that the Interrupted of a stop or power cycle is
            // still caught below.
            while (broken) {
                control_.sleepFor(std::chrono::hours(1));
            }
            session(zeroAlreadyTaken);
        } catch (const Interrupted&) {
            if (control_.stopRequested()) {
                break;
            }
            broken = false;
            zeroAlreadyTaken = false;
            powerUp("the operator cycled the power", false);
            // Reported only after powerUp has set RomLoader, so that a waiting powerCycle() does
            // not return early.
            control_.powerCycleDone();
        } catch (const AutoPowerUp&) {
            // The zero byte is already used up, so session() must not wait for another; the line
            // is not reset because session() still asks it for that byte's rate.
            zeroAlreadyTaken = true;
            powerUp("the zero byte came while the instrument sat idle: taken as a power cycle",
                    true);
        } catch (const std::exception& failure) {
            // The PC cannot cause this; the test or the person running the simulator must see it.
            broken = true;
            violation(std::string("Simulator failure: ") + failure.what() +
                      "; the instrument stays silent until the next power cycle.");
        }
    }
    note("simulator stopped");
}

void InstrumentEngine::powerUp(const std::string& why, bool keepLine) {
    ++powerUps_;
    if (!keepLine) {
        line_.reset();
    }
    // Turns the rate check in taken() off until the rate of a new zero byte is stored.
    sessionRate_ = 0;
    flash_.flush();
    flash_.beginSession();
    violations_.newSession();
    {
        // This block must end before setPhase, which locks the same non-recursive mutex and would
        // deadlock.
        std::lock_guard lock(stateMutex_);
        monitorRunning_ = false;
        receivedByMonitor_.clear();
        loaded_.clear();
    }
    setPhase(Phase::RomLoader);
    note("power-up " + std::to_string(powerUps_) + " in bootstrap mode (" + why + ")");
}

void InstrumentEngine::session(bool zeroAlreadyTaken) {
    if (!zeroAlreadyTaken) {
        awaitZeroByte();
    }
    sessionRate_ = line_.rateOfLastByte();
    answer(Step::RomIdentification, nextOccurrence(Step::RomIdentification),
           config_.identificationByte);
    const std::optional<Monitor> monitor = takeLoaderStages();
    if (!monitor) {
        endSession("a loader stage was refused");
    }
    loadMonitor();
    // Needs no else, since runFlashMonitor never returns.
    if (*monitor == Monitor::Flash) {
        runFlashMonitor();
    }
    runBackupMonitor();
}

void InstrumentEngine::endSession(const std::string& why) {
    setPhase(Phase::Finished);
    note("session ended: " + why);
    while (true) {
        const std::uint8_t byte = receiveWhileIdle();
        violationOnce("after end",
                      "After the end of the session (" + why + "): received " + hexByte(byte) +
                          "; the instrument does not answer until it is powered up again.");
    }
}

std::uint8_t InstrumentEngine::receive() {
    return taken(line_.receive());
}

std::vector<std::uint8_t> InstrumentEngine::receive(std::size_t count) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count);
    while (bytes.size() < count) {
        bytes.push_back(receive());
    }
    return bytes;
}

// The pause is checked between the first and second byte, while the gap still belongs to the
// first. count must be at least 1, as one byte is read in any case.
std::vector<std::uint8_t> InstrumentEngine::receive(std::size_t count, const PauseBefore& pause) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count);
    bytes.push_back(receive());
    checkPause(pause);
    while (bytes.size() < count) {
        bytes.push_back(receive());
    }
    return bytes;
}

void InstrumentEngine::checkPause(const PauseBefore& pause) {
    const std::optional<InstrumentLine::AnswerGap>& gap = line_.gapAfterAnswer();
    if (!config_.guardPauses || !gap) {
        return;
    }
    // After an answer that a fault held back, the PC's pause runs from its own time-out, which
    // the line does not show: it may have given up and gone on before that answer, or the
    // answers behind it, came, or just as they came.
    if (heldBackBeforeLastByte_) {
        return;
    }
    if (const std::optional<std::string> text =
            cutShortPause(pause, gap->answer, gap->gap, gap->sentBeforeAnswer)) {
        violationOnce(pauseKey(pause), *text);
    }
}

// The zero byte of a power-up is dropped before taken(), so it is neither held against the old
// rate nor logged for the monitor.
std::uint8_t InstrumentEngine::receiveWhileIdle() {
    const std::uint8_t byte = line_.receive();
    if (byte == 0x00 && config_.autoPowerCycle) {
        throw AutoPowerUp{};  // the zero byte of the next power-up, measured afresh
    }
    return taken(byte);
}

std::uint8_t InstrumentEngine::taken(std::uint8_t byte) {
    // Moves the mark on by one byte: after a late answer the next byte received has it set, and
    // the byte after that clears it unless another answer was late.
    heldBackBeforeLastByte_ = answerHeldBack_;
    answerHeldBack_ = false;
    const unsigned rate = line_.rateOfLastByte();
    if (sessionRate_ != 0 && rate != sessionRate_) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "Line settings: the PC sent %02Xh at %u bit/s, but the instrument took the "
                      "zero byte at %u bit/s and keeps that rate until it is powered up again.",
                      byte, rate, sessionRate_);
        violationOnce("line speed", text);
    }
    std::lock_guard lock(stateMutex_);
    if (monitorRunning_) {
        receivedByMonitor_.push_back(byte);
    }
    return byte;
}

bool InstrumentEngine::answer(Step step, int index, std::uint8_t value) {
    AnswerPlan plan;
    {
        // The lock covers only the planning, so setFaults need not wait for the delay and the
        // sending below.
        std::lock_guard lock(faultsMutex_);
        plan = planAnswer(faults_, step, index, value);
    }
    const bool faulty = !plan.send || plan.value != value || plan.delayMs != 0;
    if (faulty && trace_.enabled()) {
        note("fault at " + std::string(stepName(step)) + " " + std::to_string(index) + ": " +
             faultDescription(plan, value));
    }
    if (plan.stopSending) {
        return false;
    }
    if (plan.delayMs != 0) {
        answerHeldBack_ = true;
        line_.pause(plan.delayMs);
    }
    if (plan.send) {
        line_.send(plan.value);
    }
    return true;
}

// A step not seen before starts at 0, as the map creates its count zeroed.
int InstrumentEngine::nextOccurrence(Step step) {
    return occurrences_[step]++;
}

void InstrumentEngine::violation(const std::string& text) {
    violations_.record(text);
    note("VIOLATION: " + text);
}

void InstrumentEngine::violationOnce(const std::string& key, const std::string& text) {
    if (violations_.recordOnce(key, text)) {
        note("VIOLATION: " + text);
    }
}

void InstrumentEngine::note(const std::string& text) {
    trace_.note(std::chrono::steady_clock::now(), text);
}

void InstrumentEngine::setPhase(Phase phase) {
    {
        std::lock_guard lock(stateMutex_);
        phase_ = phase;
    }
    phaseChanged_.notify_all();
}

// Clears the log before the phase is set, so a thread woken for the monitor's phase finds none of
// the earlier bytes.
void InstrumentEngine::startMonitor(Phase phase) {
    {
        std::lock_guard lock(stateMutex_);
        monitorRunning_ = true;
        receivedByMonitor_.clear();
    }
    setPhase(phase);
}

}  // namespace kl720::sim
