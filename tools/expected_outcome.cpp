/*
 * Predicts what a flash, backup or restore run should show, send and leave behind when one mishap
 * strikes one answer point. expectedOutcome picks the function for the run kind, which either
 * builds an outcome that stops at the failing step or hands the boxes shown so far to
 * completedAfter, which starts from completeOutcome. For a backup byte, the mishap is applied to a
 * copy of the stream and backupStreamFailure gives the verdict. flashAfter turns counts of erased
 * sectors and written frames into flash content. The functions keep no state between calls and
 * share constant texts and command bytes.
 */
#include "tools/expected_outcome.h"

#include <algorithm>
#include <optional>

#include "flashloader/sector_map.h"

namespace kl720::tools {

namespace {

using sim::Step;

// Must stay above the boxes below: constants of one source file are initialized in the order of
// their definition, and several boxes copy this string while they are being built.
const std::string kCommunication = "Défaut de communication";

ShownBox failure(std::string text, std::string caption) {
    return {"failure", std::move(text), std::move(caption), true};
}

// The phase indexes the table without a check, so it must be 0 to 2, and the texts must stay in
// the order of the handshake positions: phase 1 gives the 22h text.
ShownBox handshakeFailure(int phase) {
    static const std::string texts[] = {"Initialisation: Caractère D5h non recu",
                                        "Bootstap 1: Caractère 22h non recu",
                                        "Bootstap 2: Caractère 55h non recu"};
    return failure(texts[phase], kCommunication);
}

const ShownBox kMonitorFrameFailure =
    failure("Checksum non reçue ou incorrecte", "Défaut de données en bootstrap 3");
const ShownBox kProtectionQuestion{"question", "Voulez-vous continuer?",
                                   "ATTENTION: Flash protégée!", true};
const ShownBox kUnprotectFailure =
    failure("Fin de deprotection: Caractère ACK non recu ou incorrect", kCommunication);
const ShownBox kWriteFailure =
    failure("Checksum non reçue ou incorrecte", "Défaut de données du fichier application");
// Unlike the other boxes here, this one carries no error icon.
const ShownBox kReplaceQuestion{"question", "Voulez-vous le remplacer?",
                                "Fichier de sauvegarde déjà existant!", false};

ShownBox eraseFailure(int sector) {
    return failure(
        "Fin d\"effacement bloc " + std::to_string(sector) + ": Réponse non recue ou incorrecte",
        kCommunication);
}

constexpr std::uint8_t kUnprotectCommand = 0x06;
constexpr std::uint8_t kBackupCommand = 0x53;
// Same value as kUnprotectCommand but another role: it follows the backup command once the echo
// has come, so the two constants must be able to change separately.
constexpr std::uint8_t kStartByte = 0x06;
constexpr std::uint8_t kRestoreCommand = 0x72;

// Whether the instrument's mishap at an ordinary answer point ends the run there.
bool endsTheRun(Mishap mishap) {
    // LateWithinLimit and PlainNumber are left out because the run accepts those answers. The
    // protection and image kinds are handled by the functions of their runs.
    return mishap == Mishap::Silent || mishap == Mishap::WrongByte ||
           mishap == Mishap::LatePastLimit || mishap == Mishap::LineDropped;
}

// The texts for Silent and WrongByte speak of the protection bytes, since at ordinary points
// endsTheRun makes both of them final.
std::string whyNoFailure(const AnswerPoint& point, Mishap mishap) {
    switch (mishap) {
        case Mishap::LateWithinLimit:
            return "no failure to show: the answer came within the run's wait";
        case Mishap::Silent:
            return "no failure to show: a protection byte that does not come is no failure, the "
                   "later bytes move up one entry";
        case Mishap::WrongByte:
            return "no failure to show: another sector's number with bit 7 clear only leaves "
                   "sector " +
                   std::to_string(point.position) + "'s label as it was";
        case Mishap::ProtectedGoOn:
            return "the operator let the run go on";
        case Mishap::PlainNumber:
            return "no failure to show: bits 0 to 6 carry the sector's number, all the run checks";
        default:
            return "";
    }
}

// A count beyond the number of frames is cut to what is there, so asking for too many yields them
// all.
Bytes concatenated(const std::vector<FileFrame>& frames, std::size_t count) {
    Bytes bytes;
    for (std::size_t i = 0; i < count && i < frames.size(); ++i) {
        bytes.insert(bytes.end(), frames[i].bytes.begin(), frames[i].bytes.end());
    }
    return bytes;
}

// The unprotect command and the 19 sector commands, every sector selected.
Bytes flashMonitorCommands() {
    // The unprotect command comes first, so the command for sector n lies at index n + 1.
    // flashEndedAt relies on this when it cuts the list short.
    Bytes commands = {kUnprotectCommand};
    for (int sector = 0; sector < kSectorCount; ++sector) {
        // Bit 7 is set on top of the sector number: sector 3 is sent as 83h, sector 18 as 92h.
        commands.push_back(static_cast<std::uint8_t>(sector | 0x80));
    }
    return commands;
}

// A run that went on past the point: the boxes shown on the way, then the end of a complete run.
ExpectedOutcome completedAfter(const ExpectedOutcome& onTheWay, RunKind run,
                               const AnswerPoint& point, Mishap mishap,
                               const RunMaterial& material) {
    // Only the boxes are taken over from onTheWay. What it holds as sent or written is dropped,
    // because a run that goes on ends with the full lists and counts of completeOutcome.
    ExpectedOutcome outcome = completeOutcome(run, material);
    outcome.boxes = onTheWay.boxes;
    outcome.whyNoFailure = whyNoFailure(point, mishap);
    return outcome;
}

// What a flash run that meets `mishap` at the protection bytes shows and sends, when it ends there.
std::optional<ExpectedOutcome> protectionOutcome(Mishap mishap) {
    ExpectedOutcome outcome;
    // Only the Cancel outcome returns this box. ProtectedGoOn reaches the nullopt at the end,
    // which carries no boxes, so flashOutcome adds the question itself.
    if (mishap == Mishap::ProtectedGoOn || mishap == Mishap::ProtectedCancel) {
        outcome.boxes.push_back(kProtectionQuestion);
    }
    if (mishap == Mishap::ProtectedCancel) {
        return outcome;  // nothing more is sent and nothing more is shown
    }
    if (mishap == Mishap::LatePastLimit) {
        // The late byte fills a later entry; a byte of the table is then left over and taken for
        // the answer to the unprotect command.
        outcome.sentToMonitor = {kUnprotectCommand};
        outcome.boxes.push_back(kUnprotectFailure);
        return outcome;
    }
    // No value means that the run goes on past the protection bytes.
    return std::nullopt;
}

// What a flash run that gets no right answer at `point` shows and sends, when it ends there.
std::optional<ExpectedOutcome> flashEndedAt(const AnswerPoint& point, const RunMaterial& material) {
    ExpectedOutcome outcome;
    const Bytes monitorCommands = flashMonitorCommands();
    // Failures before the first monitor command, in the handshake or while the monitor is loaded,
    // add just a box: sentToMonitor stays empty and the flash counts stay zero.
    switch (point.step.value()) {
        case Step::LoaderFrameReply:
            outcome.boxes.push_back(kMonitorFrameFailure);
            break;
        case Step::UnprotectAnswer:
            outcome.sentToMonitor = {kUnprotectCommand};
            outcome.boxes.push_back(kUnprotectFailure);
            break;
        case Step::EraseAnswer:
            // The 2 covers the unprotect command and the failing sector's own command. With
            // position 3 the run has sent 5 bytes, 06h and 80h to 83h, and 4 sectors count as
            // erased, the failing one included.
            outcome.sentToMonitor.assign(monitorCommands.begin(),
                                         monitorCommands.begin() + point.position + 2);
            outcome.erasedSectors = point.position + 1;
            outcome.boxes.push_back(eraseFailure(point.position));
            break;
        case Step::FlashFrameReply: {
            // Positions count from 0 and the frame whose answer failed was sent and programmed
            // too: position 2 means 3 frames sent and 3 written, after all the erase commands.
            const auto sent = static_cast<std::size_t>(point.position) + 1;
            outcome.sentToMonitor = monitorCommands;
            const Bytes frames = concatenated(material.application, sent);
            outcome.sentToMonitor.insert(outcome.sentToMonitor.end(), frames.begin(), frames.end());
            outcome.erasedSectors = kSectorCount;
            outcome.writtenFrames = sent;
            outcome.boxes.push_back(kWriteFailure);
            break;
        }
        case Step::RomIdentification:
        case Step::Stage1Answer:
        case Step::Stage2Answer:
            outcome.boxes.push_back(handshakeFailure(point.position));
            break;
        default:
            return std::nullopt;
    }
    return outcome;
}

ExpectedOutcome flashOutcome(const AnswerPoint& point, Mishap mishap, const RunMaterial& material) {
    // Only a restore meets the backup file, the one point without a step.
    if (point.step.value() == Step::ProtectionBytes) {
        // Protection bytes are settled before endsTheRun is asked, because Silent and WrongByte,
        // which end the run at ordinary points, let it go on here.
        if (std::optional<ExpectedOutcome> ended = protectionOutcome(mishap)) {
            return *ended;
        }
        ExpectedOutcome outcome;
        if (mishap == Mishap::ProtectedGoOn) {
            outcome.boxes.push_back(kProtectionQuestion);
        }
        return completedAfter(outcome, RunKind::Flash, point, mishap, material);
    }
    if (endsTheRun(mishap)) {
        if (std::optional<ExpectedOutcome> ended = flashEndedAt(point, material)) {
            return *ended;
        }
    }
    return completedAfter(ExpectedOutcome{}, RunKind::Flash, point, mishap, material);
}

Bytes backupStreamWith(const AnswerPoint& point, Mishap mishap, const RunMaterial& material) {
    Bytes stream = imageOf(material.instrumentData);
    // The position must lie inside the image, since the cases below erase or overwrite the byte
    // there.
    const auto at = stream.begin() + point.position;
    switch (mishap) {
        case Mishap::Silent:
            // The bytes after the gap move up one place, so a byte of the next group can land
            // where a checksum is expected, and the stream ends one byte short in any case.
            stream.erase(at);
            break;
        case Mishap::WrongByte:
            *at = point.wrongAnswer;
            break;
        case Mishap::LatePastLimit:
        case Mishap::LineDropped:
            // Nothing from this position on counts as received, so the verdict falls on the first
            // missing byte.
            stream.erase(at, stream.end());
            break;
        default:
            break;
    }
    return stream;
}

ExpectedOutcome backupOutcome(const AnswerPoint& point, Mishap mishap,
                              const RunMaterial& material) {
    ExpectedOutcome outcome;
    const bool ends = endsTheRun(mishap);
    // Only a restore meets the backup file, the one point without a step.
    switch (point.step.value()) {
        case Step::RomIdentification:
        case Step::Stage1Answer:
        case Step::Stage2Answer:
            if (ends) {
                outcome.boxes.push_back(handshakeFailure(point.position));
                return outcome;
            }
            break;
        case Step::LoaderFrameReply:
            if (ends) {
                outcome.boxes.push_back(kMonitorFrameFailure);
                return outcome;
            }
            break;
        case Step::BackupEcho:
            if (ends) {
                outcome.sentToMonitor = {kBackupCommand};
                outcome.boxes.push_back(failure("Sauvegarde non prise en compte", kCommunication));
                return outcome;
            }
            break;
        default:
            break;
    }
    // The echo came: the earlier image makes the run ask before it starts the stream.
    outcome.boxes.push_back(kReplaceQuestion);
    // Both bytes are out before the first stream byte arrives, so a failure within the stream
    // leaves this list as it is.
    outcome.sentToMonitor = {kBackupCommand, kStartByte};
    if (point.step == Step::BackupByte) {
        // The verdict comes from the altered stream and not from endsTheRun, since the text
        // depends on where the damage shows: a cut stream lacks data, while a changed byte breaks
        // its group's checksum. LateWithinLimit leaves the stream intact and gives an empty
        // verdict.
        const std::string verdict = backupStreamFailure(backupStreamWith(point, mishap, material));
        if (!verdict.empty()) {
            outcome.boxes.push_back(failure(verdict, kCommunication));
            return outcome;
        }
    }
    return completedAfter(outcome, RunKind::Backup, point, mishap, material);
}

ExpectedOutcome restoreOutcome(const AnswerPoint& point, Mishap mishap,
                               const RunMaterial& material) {
    ExpectedOutcome outcome;
    const bool ends = endsTheRun(mishap);
    const Bytes data = dataOfImage(material.restoreImage);
    // Handled before the switch, which reads the step and needs one to be there. The restore
    // command counts as sent, but no group data follows it; a short and an altered image share one
    // text.
    if (!point.step) {
        outcome.sentToMonitor = {kRestoreCommand};
        outcome.boxes.push_back(
            mishap == Mishap::ImageMissing
                ? failure("Selectionnez le fichier a restituer", "Fichier inexistant")
                : failure("Fichier de sauvegarde incomplet ou altéré",
                          "Défaut de données du fichier de sauvegarde"));
        return outcome;
    }
    switch (*point.step) {
        case Step::RomIdentification:
        case Step::Stage1Answer:
        case Step::Stage2Answer:
            if (ends) {
                outcome.boxes.push_back(handshakeFailure(point.position));
                return outcome;
            }
            break;
        case Step::LoaderFrameReply:
            if (ends) {
                outcome.boxes.push_back(kMonitorFrameFailure);
                return outcome;
            }
            break;
        case Step::RestoreEcho:
            if (ends) {
                outcome.sentToMonitor = {kRestoreCommand};
                outcome.boxes.push_back(failure("Restitution non prise en compte", kCommunication));
                return outcome;
            }
            break;
        case Step::RestoreGroupReply:
            if (ends) {
                // The failing group's data has been sent too, and the length counts data bytes
                // alone, not the checksums of the stored image. Position 1 gives 2 * kGroupData
                // bytes after the command.
                const auto sentBytes = (static_cast<std::size_t>(point.position) + 1) * kGroupData;
                outcome.sentToMonitor = {kRestoreCommand};
                outcome.sentToMonitor.insert(outcome.sentToMonitor.end(), data.begin(),
                                             data.begin() + static_cast<std::ptrdiff_t>(sentBytes));
                // Counts just the groups before the failing one: at position 1, group 0 is
                // restored for certain and group 1 is left open by the flag below.
                outcome.restoredGroups = static_cast<unsigned>(point.position);
                outcome.failingGroupEitherWay = true;
                outcome.boxes.push_back(failure("Checksum incorrecte", kCommunication));
                return outcome;
            }
            break;
        default:
            break;
    }
    return completedAfter(outcome, RunKind::Restore, point, mishap, material);
}

}  // namespace

ExpectedOutcome completeOutcome(RunKind run, const RunMaterial& material) {
    ExpectedOutcome outcome;
    outcome.completes = true;
    switch (run) {
        case RunKind::Flash: {
            outcome.finalStatus = " Ecriture terminée ";
            outcome.sentToMonitor = flashMonitorCommands();
            const Bytes frames = concatenated(material.application, material.application.size());
            outcome.sentToMonitor.insert(outcome.sentToMonitor.end(), frames.begin(), frames.end());
            outcome.erasedSectors = kSectorCount;
            // Counts frames of every type, not data frames alone, which is how flashAfter reads
            // the number.
            outcome.writtenFrames = material.application.size();
            break;
        }
        case RunKind::Backup:
            outcome.finalStatus = " Sauvegarde terminée ";
            outcome.sentToMonitor = {kBackupCommand, kStartByte};
            break;
        case RunKind::Restore: {
            const Bytes data = dataOfImage(material.restoreImage);
            outcome.finalStatus = " Restitution terminée ";
            outcome.restoredGroups = kGroups;
            outcome.sentToMonitor = {kRestoreCommand};
            outcome.sentToMonitor.insert(outcome.sentToMonitor.end(), data.begin(), data.end());
            break;
        }
    }
    return outcome;
}

ExpectedOutcome expectedOutcome(const AnswerPoint& point, Mishap mishap,
                                const RunMaterial& material) {
    switch (point.run) {
        case RunKind::Flash:
            return flashOutcome(point, mishap, material);
        case RunKind::Backup:
            return backupOutcome(point, mishap, material);
        case RunKind::Restore:
            return restoreOutcome(point, mishap, material);
    }
    // Reached only with a RunKind value outside the three enumerators; the result is a run that
    // neither completes nor shows a box.
    return {};
}

// Judges the bytes in order and returns at the first failure, so a bad checksum early on hides a
// later gap. Bytes beyond kImageSize are not looked at.
std::string backupStreamFailure(const Bytes& stream) {
    unsigned sum = 0;
    for (std::size_t position = 0; position < kImageSize; ++position) {
        if (position >= stream.size()) {
            // Every later byte would be judged at the wrong place, so the run stops here.
            return "Donnée non reçue";
        }
        // Within each span the data bytes come first, at places 0 to kGroupData - 1, and the
        // checksum follows at place kGroupData.
        if (position % kGroupSpan == kGroupData) {
            // Only the low 8 bits of the sum count: data adding up to 1FEh matches a checksum of
            // FEh.
            if (stream[position] != (sum & 0xFF)) {
                return "Checksum incorrecte";
            }
            // The next group's sum starts from zero; without this it would carry the earlier
            // groups along.
            sum = 0;
        } else {
            sum += stream[position];
        }
    }
    return "";
}

// Erasing comes before programming, as in the run itself; the other way round the fill would wipe
// the bytes just written. Counts beyond the sectors or frames present are cut to what is there.
Bytes flashAfter(const RunMaterial& material, int erasedSectors, std::size_t writtenFrames) {
    Bytes flash = material.untouchedFlash;
    std::uint32_t start = 0;
    for (int sector = 0; sector < erasedSectors && sector < kSectorCount; ++sector) {
        // A sector's end is exclusive and serves as the start of the next, so the sector table
        // must be in ascending order without gaps.
        const std::uint32_t end = kSectors[static_cast<std::size_t>(sector)].end;
        std::fill(flash.begin() + start, flash.begin() + end, 0xFF);
        start = end;
    }
    // A data frame: type, count, address high, address low, then its bytes.
    constexpr std::size_t kDataOffset = 4;
    for (std::size_t i = 0; i < writtenFrames && i < material.application.size(); ++i) {
        const FileFrame& frame = material.application[i];
        // Other frame types program nothing but still use up the count: with 3 written frames of
        // which the second is not data, only the first and third change the flash.
        if (frame.type != 0x00) {
            continue;
        }
        // The header is skipped in the address as well: with a load address of 100h, byte 4 of the
        // frame goes to 100h and byte 5 to 101h.
        for (std::size_t k = kDataOffset; k < frame.bytes.size(); ++k) {
            const std::uint32_t address =
                frame.loadAddress + static_cast<std::uint32_t>(k - kDataOffset);
            // Bytes addressed past the end of the flash are dropped, which also keeps the index
            // within the image.
            if (address < kFlashBytes) {
                flash[address] = frame.bytes[k];
            }
        }
    }
    return flash;
}

}  // namespace kl720::tools
