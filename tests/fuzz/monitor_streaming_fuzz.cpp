// The monitor loading (phase 3) against a stage-2 loader played on a fake clock.
// Input: two bytes, the file part's length n (low byte first); one byte that sets the start tick
// (the tick starts 0 to 255 s before it wraps); the file's n bytes; then the loader's answers, two
// bytes per frame in the order the frames come:
//   first byte:  bit 7 set, no answer; bit 6 set, the instrument's own reply to the frame (the
//                second byte is then unused); bits 0 to 5, the delay in steps of 100 ms;
//   second byte: the answer.
// Frames beyond the answers get none.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "link/hex_record_scanner.h"
#include "link/monitor_streaming.h"
#include "link/record_frame.h"
#include "simulator/instrument/instrument_record_frame.h"
#include "system/file_snapshot.h"
#include "system/standard_error.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"
#include "tests/fuzz/fuzz_input_file.h"
#include "tests/support/scripted_port.h"

namespace {

using kl720::fuzz::require;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kReplyLimitMs = 5000;

struct Failure {
    std::string_view text;
    std::string_view caption;
};

// Every way the loading may stop, with the caption each one is shown under.
constexpr Failure kKnownFailures[] = {
    {"Fichier absent", "Défaut de données en bootstrap 3"},
    {"Fin de fichier anormale", " Défaut de données en bootstrap 3"},
    {"Caractère non ASCII", "Non ASCII Défaut de données en bootstrap 3"},
    {"Enregistrement trop long", "Défaut de données en bootstrap 3"},
    {"Type d'enregistrement inconnu", "Défaut de données en bootstrap 3"},
    {"Checksum non reçue ou incorrecte", "Défaut de données en bootstrap 3"},
};

// What the loader saw of the run.
struct LoaderLog {
    std::size_t frames = 0;
    bool everSilentOrLate = false;
};

// The stage-2 loader: takes each write as one frame the way the instrument decodes frames, checks
// it, and answers as the input says.
class ScriptedLoader {
  public:
    ScriptedLoader(kl720::test::FakeTick& clock, const std::uint8_t* answers, std::size_t size)
        : clock_(clock), answers_(answers), size_(size), lastWrite_(clock.now()) {}

    void take(kl720::test::ScriptedPort& port, const Bytes& block) {
        require(!block.empty() && block.size() <= kl720::kLargestDataCount + 4,
                "a frame is 1 to 30 bytes");
        std::size_t next = 1;
        const kl720::sim::ReceivedFrame frame =
            kl720::sim::receiveFrame(block[0], [&block, &next]() -> std::uint8_t {
                require(next < block.size(), "a frame holds every byte its loader reads");
                return block[next++];
            });
        require(next == block.size(), "a frame ends where its loader stops reading");
        require(frame.isKnownType(), "only types 00, 01, 02 and 04 are sent");
        const std::uint32_t sinceLastWrite = kl720::ticksBetween(lastWrite_, clock_.now());
        if (frame.type == kl720::kExtendedSegmentRecord ||
            frame.type == kl720::kExtendedLinearRecord) {
            require(sinceLastWrite > 200, "a page frame comes more than 200 ms after the last");
        }
        lastWrite_ = clock_.now();
        ++log.frames;

        const std::size_t at = 2 * (log.frames - 1);
        if (at + 1 >= size_ || (answers_[at] & 0x80) != 0) {
            log.everSilentOrLate = true;
            return;
        }
        const std::uint32_t delayMs = (answers_[at] & 0x3Fu) * 100u;
        if (delayMs > kReplyLimitMs) {
            log.everSilentOrLate = true;
        }
        const std::uint8_t reply =
            (answers_[at] & 0x40) != 0 ? kl720::sim::frameReply(frame.bytes) : answers_[at + 1];
        port.answer({reply}, delayMs);
    }

    LoaderLog log;

  private:
    kl720::test::FakeTick& clock_;
    const std::uint8_t* answers_;
    std::size_t size_;
    kl720::Tick lastWrite_;
};

bool isKnownFailure(const kl720::LinkFailure& failure) {
    for (const Failure& known : kKnownFailures) {
        if (failure.text == known.text && failure.caption == known.caption) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kl720;
    static fuzz::InputFile file;
    static fuzz::OutcomeCounts counts("monitor_streaming",
                                      {"loaded", "refused record", "reply failed", "empty file"});
    if (size < 3) {
        return 0;
    }
    const std::size_t fileSize = std::min<std::size_t>(data[0] | data[1] << 8, size - 3);
    const std::uint8_t* fileBytes = data + 3;
    const std::uint8_t* answers = fileBytes + fileSize;
    const std::size_t answersSize = size - 3 - fileSize;

    test::FakeTick clock(0xFFFFFFFFu - data[2] * 1000u);
    test::ScriptedPort port(clock);
    port.open(1);
    ScriptedLoader loader(clock, answers, answersSize);
    port.setPeer([&loader](test::ScriptedPort& p, const Bytes& block) { loader.take(p, block); });

    bool began = false;
    bool ended = false;
    std::uint32_t total = 0;
    std::size_t characters = 0;
    const MonitorLoading loading{
        [&began](std::string_view) { began = true; }, [&ended](std::string_view) { ended = true; },
        [&total](std::uint32_t t) { total = t; }, [&characters] { ++characters; }};
    LinkOutcome outcome;
    FileSnapshot monitor(file.write(fileBytes, fileSize), kHexFileExtent);
    try {
        outcome = streamMonitorFile(monitor, port, loading);
    } catch (const StandardError& failure) {
        require(fileSize == 0 && failure.text() == readPastEndOfFile().text(),
                "only an empty file fails, with the read past its end");
        counts.count(3);
        return 0;
    }
    require(began, "the phase is announced");
    require(total == fileSize && characters <= fileSize, "the progress stays within the file");
    if (!outcome) {
        require(ended, "a loaded monitor ends the phase");
        require(!loader.log.everSilentOrLate, "a frame without its reply in time never loads");
        counts.count(0);
        return 0;
    }
    require(!ended, "a failed loading does not end the phase");
    require(isKnownFailure(*outcome), "a failure is one of the loading's texts and captions");
    if (outcome->text == "Checksum non reçue ou incorrecte") {
        require(loader.log.frames > 0, "a reply fails only after a frame");
        counts.count(2);
    } else {
        counts.count(1);
    }
    return 0;
}
