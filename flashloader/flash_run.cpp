#include "flashloader/flash_run.h"

#include <cstdio>

#include "flashloader/flash_display.h"
#include "flashloader/record_filter.h"
#include "line_setup/loader_bringup.h"
#include "link/hex_file_check.h"
#include "link/hex_record_reader.h"
#include "link/record_failure_text.h"
#include "link/stage_images.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

constexpr std::string_view kCommunicationCaption = "Défaut de communication";
constexpr std::string_view kApplicationCaption = "Défaut de données du fichier application";

constexpr std::uint8_t kUnprotectCommand = 0x06;
constexpr std::uint8_t kSelectedFlag = 0x80;
// Every wait for a fixed answer starts from 20h, which none of the answers equals.
constexpr std::uint8_t kSilence = 0x20;

constexpr std::uint32_t kUnprotectLimitMs = 2000;
// Sector 11 gets a longer breath before its command and a longer wait for its answer.
constexpr int kSlowEraseSector = 11;
constexpr std::uint32_t kSlowErasePauseMs = 500;
constexpr std::uint32_t kSlowEraseLimitMs = 10000;
constexpr std::uint32_t kEraseLimitMs = 5000;
// The flash monitor needs a longer breath than the stage-2 loader before a frame that changes its
// page.
constexpr std::uint32_t kExtendedAddressPauseMs = 300;

// Lb_adresse_ecrit during the write: upper-case hexadecimal, right-aligned in five characters.
std::string hexAddressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%5X", static_cast<unsigned>(address));
    return text;
}

std::string eraseFailureText(int sector) {
    return "Fin d\"effacement bloc " + std::to_string(sector) + ": Réponse non recue ou incorrecte";
}

// Reads the 19 protection bytes the monitor sends as soon as it runs. A byte that does not come
// leaves its entry as the last run left it. True when the operator lets the run go on.
bool checkProtection(FlashRun& run) {
    run.panel.showTransferStatus(" Contrôle de protection ", kLightYellow);
    bool anyProtected = false;
    for (std::uint8_t& entry : run.protectionTable) {
        run.port.readByte(entry);
        if (entry & 0x80) {
            anyProtected = true;
        }
    }
    showProtectionStates(run.protectionTable, run.panel);
    if (anyProtected) {
        return run.boxes.question("Voulez-vous continuer?", "ATTENTION: Flash protégée!",
                                  QuestionIcon::Error);
    }
    return true;
}

bool unprotect(FlashRun& run) {
    run.port.delayMs(1);
    run.port.writeByte(kUnprotectCommand);
    const Tick start = run.port.tick();
    if (run.port.waitReply(start, kUnprotectLimitMs).value_or(kSilence) != kUnprotectCommand) {
        run.boxes.failure("Fin de deprotection: Caractère ACK non recu ou incorrect",
                          kCommunicationCaption);
        return false;
    }
    return true;
}

// Every sector gets its number, flagged when it is selected; the monitor erases the flagged ones
// and answers with the number, flagged when it erased the sector.
bool eraseSectors(FlashRun& run) {
    run.panel.showTransferStatus(" Effacement en cours ", kLightYellow);
    for (int n = 0; n < kSectorCount; ++n) {
        const bool slow = n == kSlowEraseSector;
        run.port.delayMs(slow ? kSlowErasePauseMs : 1);
        const auto command = static_cast<std::uint8_t>(n);
        const bool selected = run.panel.sectorSelected(n);
        if (selected && run.instrumentState != nullptr) {
            run.instrumentState->eraseAsked(n);
        }
        run.port.writeByte(selected ? command | kSelectedFlag : command);
        const Tick start = run.port.tick();
        const std::uint8_t answer =
            run.port.waitReply(start, slow ? kSlowEraseLimitMs : kEraseLimitMs).value_or(kSilence);
        if ((answer & 0x7F) != command) {
            run.boxes.failure(eraseFailureText(n), kCommunicationCaption);
            return false;
        }
        const bool erased = answer == (command | kSelectedFlag);
        if (run.instrumentState != nullptr) {
            run.instrumentState->eraseAnswered(n, erased);
        }
        if (erased) {
            run.panel.showSectorState(n, kSectorErased, kLightYellow);
        }
    }
    return true;
}

// A data frame holds its type, its count, its address and the count's data bytes.
void noteRecordWritten(FlashRun& run, const RecordFrame& frame, std::uint32_t loadAddress) {
    const std::uint8_t count = frame.frameBytes[1];
    if (run.instrumentState != nullptr && frame.recordType == kDataRecord && count > 0) {
        run.instrumentState->recordWritten(loadAddress + count - 1);
    }
}

// The two files a run reads, each once: checked, then sent from the bytes the check passed.
struct FlashFiles {
    FileSnapshot& monitor;
    FileSnapshot& application;
};

// Streams the records of selected sectors to the monitor. Each sent frame's reply is read once,
// after the rest of the record's line has been read. The records are those the check passed: the
// sectors are erased by now, and the file on the disk may have changed or gone since.
bool writeApplication(FlashRun& run, FileSnapshot& application, std::uint32_t& lastLoadAddress) {
    run.port.delayMs(1);
    run.progress.setCounter(0);
    run.progress.setTotal(1);
    run.panel.showTransferStatus(" Ecriture en cours ", kLightYellow);
    ProgressPair& progress = run.progress;
    HexRecordReader reader([&progress](std::uint32_t total) { progress.setTotal(total); },
                           [&progress] { progress.advanceFlashProgress(); });
    reader.start(application);
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        if (outcome == RecordOutcome::StartAddress) {
            reader.skipToNextRecord();  // a start address has nothing to program
            continue;
        }
        if (outcome != RecordOutcome::Record) {
            reader.finish();
            run.boxes.failure(recordFailureText(outcome), kApplicationCaption);
            return false;
        }
        if (isExtendedAddress(frame)) {
            run.port.delayMs(kExtendedAddressPauseMs);  // whether the frame is sent or not
        }
        lastLoadAddress = reader.loadAddress();
        const bool send = admitRecord(lastLoadAddress, frame.recordType, run.panel);
        if (send) {
            run.port.writeBlock(frame.sendCount, frame.frameBytes.data());
        }
        reader.skipToNextRecord();
        if (!send || frame.recordType == kEndOfFileRecord) {
            continue;
        }
        run.port.delayMs(1);
        run.panel.showAddress(hexAddressText(lastLoadAddress));
        std::uint8_t reply = 0;
        if (!run.port.readByte(reply) || reply != frame.expectedReply) {
            reader.finish();
            run.boxes.failure("Checksum non reçue ou incorrecte", kApplicationCaption);
            return false;
        }
        noteRecordWritten(run, frame, lastLoadAddress);
    }
    reader.finish();
    run.panel.showTransferStatus(" Ecriture terminée ", kLightGreen);
    run.boxes.beep();
    return true;
}

// The application is read whole before the first zero byte: a file that would stop the write
// half-way, once the sectors are erased, would leave the instrument without a program.
bool applicationCanBeSent(FlashRun& run, FileSnapshot& application) {
    if (!application.found()) {
        run.boxes.failure("Fichier absent", kApplicationCaption);
        return false;
    }
    if (const auto fault = checkHexFile(application)) {
        run.boxes.failure(recordFailureText(*fault), kApplicationCaption);
        return false;
    }
    return true;
}

// Everything from the files' check to the last frame; false as soon as a step has failed.
bool programFlash(FlashRun& run, FlashFiles files, std::uint32_t& lastLoadAddress) {
    return monitorCanBeSent(files.monitor, run.boxes) &&
           applicationCanBeSent(run, files.application) &&
           bringUpLoader(run.port, run.panel, run.boxes,
                         stage2ImageFor(kFlashTerminalProfile.stage2),
                         [&run] { run.panel.showAddress("0"); }) &&
           loadMonitor(files.monitor, run.port, run.panel, run.boxes, run.progress) &&
           checkProtection(run) && unprotect(run) && eraseSectors(run) &&
           writeApplication(run, files.application, lastLoadAddress);
}

}  // namespace

void runFlashProgramming(FlashRun& run) {
    run.panel.setPortSelectorEnabled(false);
    run.panel.setSpeedSelectorEnabled(false);
    resetFlashDisplay(run.panel, run.progress);
    std::uint32_t lastLoadAddress = 0;
    RunFiles ownFiles;
    RunFiles& files = run.files != nullptr ? *run.files : ownFiles;
    try {
        programFlash(run,
                     {files.snapshot(run.stage3File, kHexFileExtent),
                      files.snapshot(run.applicationFile, kHexFileExtent)},
                     lastLoadAddress);
    } catch (const StandardError& failure) {
        run.boxes.standardError(failure.text());
    }
    run.panel.showAddress(std::to_string(lastLoadAddress));
    run.panel.setPortSelectorEnabled(true);
    run.panel.setSpeedSelectorEnabled(true);
    run.port.close();
}

}  // namespace kl720
