/*
 * Streams the monitor file in stop-and-wait fashion: the reader turns one record into a frame, the
 * port writes it, and the next record is read only after a one-byte reply equal to the frame's
 * expected one. The first bad record, silence or wrong reply ends the run with no retry.
 */
#include "link/monitor_streaming.h"

#include "link/hex_record_reader.h"
#include "link/record_failure_text.h"

namespace kl720 {

namespace {

constexpr std::string_view kCaption = "Défaut de données en bootstrap 3";
// The stage-2 loader needs a breath before it takes a frame that changes its page.
constexpr std::uint32_t kExtendedAddressPauseMs = 200;
constexpr std::uint32_t kFrameReplyLimitMs = 5000;

void tell(const std::function<void(std::string_view)>& listener, std::string_view status) {
    if (listener) {
        listener(status);
    }
}

}  // namespace

LinkOutcome streamMonitorFile(FileSnapshot& monitor, SerialPort& port,
                              const MonitorLoading& loading) {
    tell(loading.phaseBegins, " Phase 3: envoi du fichier ");
    if (!monitor.found()) {
        return LinkFailure{"Fichier absent", kCaption};
    }
    HexRecordReader reader(
        [&loading](std::uint32_t total) {
            if (loading.setProgressTotal) {
                loading.setProgressTotal(total);
            }
        },
        [&loading] {
            if (loading.advanceProgress) {
                loading.advanceProgress();
            }
        });
    reader.start(monitor);
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        // Start-address records are passed over unsent, so waiting for a reply here would only run
        // into the time-out.
        if (outcome == RecordOutcome::StartAddress) {
            reader.skipToNextRecord();
            continue;
        }
        if (outcome != RecordOutcome::Record) {
            reader.finish();
            return LinkFailure{recordFailureText(outcome), monitorFailureCaption(outcome)};
        }
        // This pause adds to the 1 ms below: such a frame leaves more than 201 ms after it was
        // read.
        if (isExtendedAddress(frame)) {
            port.delayMs(kExtendedAddressPauseMs);
        }
        port.delayMs(1);
        port.writeBlock(frame.sendCount, frame.frameBytes.data());
        // Taken after the write, so the limit counts from writeBlock's return, not from its start.
        const Tick start = port.tick();
        const auto reply = port.waitReply(start, kFrameReplyLimitMs);
        if (!reply || *reply != frame.expectedReply) {
            reader.finish();
            return LinkFailure{"Checksum non reçue ou incorrecte", kCaption};
        }
        reader.skipToNextRecord();
    }
    reader.finish();
    // Reached on success alone: a caller told of the beginning learns of a failure only from the
    // returned value.
    tell(loading.phaseEnds, " Opération terminée ");
    return std::nullopt;
}

}  // namespace kl720
