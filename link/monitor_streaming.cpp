#include "link/monitor_streaming.h"

#include "link/hex_record_reader.h"
#include "link/record_failure_text.h"
#include "settings/settings_files.h"

namespace kl720 {

namespace {

constexpr std::string_view kCaption = "Défaut de données en bootstrap 3";
constexpr std::uint32_t kExtendedHeaderPauseMs = 200;
constexpr std::uint32_t kFrameReplyLimitMs = 5000;

std::string_view captionFor(RecordOutcome outcome) {
    switch (outcome) {
        case RecordOutcome::Truncated:
            return " Défaut de données en bootstrap 3";
        case RecordOutcome::BadCharacter:
            return "Non ASCII Défaut de données en bootstrap 3";
        default:
            return kCaption;
    }
}

}  // namespace

bool streamMonitorFile(const std::string& path, SerialPort& port, RunPanel& panel,
                       MessageBoxes& boxes, ProgressPair& progress) {
    panel.showBootStatus(" Phase 3: envoi du fichier ", kLightYellow);
    if (!fileExists(path)) {
        boxes.failure("Fichier absent", kCaption);
        return false;
    }
    HexRecordReader reader(
        port.ticks(), [&progress](std::uint32_t total) { progress.setTotal(total); },
        [&progress] { progress.advanceBootProgress(); }, kExtendedHeaderPauseMs);
    reader.start(path);
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        if (outcome == RecordOutcome::StartAddress) {
            reader.skipToNextRecord();
            continue;
        }
        if (outcome != RecordOutcome::Record) {
            reader.finish();
            boxes.failure(recordFailureText(outcome), captionFor(outcome));
            return false;
        }
        port.delayMs(1);
        port.writeBlock(frame.sendCount, frame.frameBytes.data());
        const Tick start = port.tick();
        const auto reply = port.waitReply(start, kFrameReplyLimitMs);
        if (!reply || *reply != frame.expectedReply) {
            reader.finish();
            boxes.failure("Checksum non reçue ou incorrecte", kCaption);
            return false;
        }
        reader.skipToNextRecord();
    }
    reader.finish();
    panel.showBootStatus(" Opération terminée ", kGrey);
    return true;
}

}  // namespace kl720
