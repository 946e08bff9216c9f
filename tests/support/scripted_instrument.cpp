/*
 * Plays the instrument's side of a bootstrap session in memory, from the first zero byte to the
 * end of a flash write or to the backup monitor's commands. The constructor hooks take() to the
 * port, and take() sends each write to the handler of the current phase. The stage-2 image
 * received decides which monitor runs once the loader has its end-of-file frame. The answers go
 * out through reply(), where the test's faults may change, delay or drop them, while unexpected
 * input is noted in complaints_. Phases move only forward, so a new session needs a new object.
 */
#include "tests/support/scripted_instrument.h"

#include <algorithm>
#include <cstdio>

#include "link/stage_images.h"

namespace kl720::test {

namespace {

using sim::FaultKind;
using sim::Step;

// The class sizes erased_ with a plain 19, which has to stay equal to this.
constexpr int kSectors = 19;
// 16 bytes times 512 groups is 8192, the size of `data`, so neither a backup nor a restore indexes
// past it.
constexpr unsigned kGroupDataBytes = 16;
constexpr unsigned kGroups = 512;

// The exclusive end of each flash sector, as the flash monitor erases them.
constexpr std::array<std::uint32_t, kSectors> kSectorEnds = {
    0x04000, 0x06000, 0x08000, 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x70000,
    0x80000, 0x90000, 0xA0000, 0xB0000, 0xC0000, 0xD0000, 0xE0000, 0xF0000, 0x100000};

// The ends are exclusive: 03FFFh is in sector 0 and 04000h in sector 1. The address must be below
// 100000h, since the search has no other stop at the end of the table.
int sectorOf(std::uint32_t address) {
    int n = 0;
    while (kSectorEnds[static_cast<std::size_t>(n)] <= address) {
        ++n;
    }
    return n;
}

std::uint32_t sectorStart(int n) {
    return n == 0 ? 0 : kSectorEnds[static_cast<std::size_t>(n - 1)];
}

// Both loaders answer a frame with the two's complement of the 8-bit sum of its bytes.
std::uint8_t frameReply(const std::vector<std::uint8_t>& frame) {
    // The end-of-file frame, a lone 01h, is answered with FFh. A sum whose low 8 bits are zero
    // gives 100h, which the cast turns into 00h.
    unsigned sum = 0;
    for (std::uint8_t byte : frame) {
        sum += byte;
    }
    return static_cast<std::uint8_t>(0x100 - (sum & 0xFF));
}

// A frame is its type, then for a data frame the count, the address and the data, for a page
// frame the page; the end of file is its type alone.
bool wellFormed(const std::vector<std::uint8_t>& frame) {
    // The frame must hold at least one byte; ScriptedPort passes no empty write on.
    switch (frame[0]) {
        case 0x00:
            // Type, count and two address bytes make the 4 extra: a count of 16 needs a frame of
            // 20 bytes. The size is tested first because frame[1] may not be there.
            return frame.size() >= 2 && frame.size() == frame[1] + 4u;
        case 0x01:
            return frame.size() == 1;
        case 0x02:
        case 0x04:
            return frame.size() == 2;
        default:
            return false;
    }
}

std::string hex(std::uint8_t byte) {
    char text[4];
    std::snprintf(text, sizeof text, "%02Xh", byte);
    return text;
}

// Giving both ends makes the lengths count too, so an image cut short or followed by extra bytes
// does not match.
bool same(const std::vector<std::uint8_t>& bytes, const auto& image) {
    return std::equal(bytes.begin(), bytes.end(), image.begin(), image.end());
}

}  // namespace

ScriptedInstrument::ScriptedInstrument(ScriptedPort& port) : port_(port) {
    // The port keeps this callback with its pointer to the instrument, so the instrument must
    // still exist at any later write to the port.
    port_.setPeer([this](ScriptedPort&, const std::vector<std::uint8_t>& bytes) { take(bytes); });
}

void ScriptedInstrument::take(const std::vector<std::uint8_t>& bytes) {
    switch (phase_) {
        case Phase::RomLoader:
        case Phase::Stage1:
            takeStage(bytes);
            break;
        case Phase::Loader:
            takeLoaderFrame(bytes);
            break;
        case Phase::FlashMonitor:
            // Recorded before it is judged, so bytes that draw a complaint are in
            // receivedByMonitor() as well.
            received_.insert(received_.end(), bytes.begin(), bytes.end());
            takeFlashMonitor(bytes);
            break;
        case Phase::BackupMonitor:
            received_.insert(received_.end(), bytes.begin(), bytes.end());
            // Taken byte by byte, so a command or a restore group may be spread over several
            // writes.
            for (std::uint8_t byte : bytes) {
                takeBackupMonitor(byte);
            }
            break;
        case Phase::Finished:
            complain(std::to_string(bytes.size()) + " byte(s) from " + hex(bytes[0]) +
                     " after the session ended");
            break;
    }
}

void ScriptedInstrument::takeStage(const std::vector<std::uint8_t>& bytes) {
    // The zero has to be a write of its own. Anything else draws a complaint and no answer, and
    // the ROM loader goes on waiting.
    if (phase_ == Phase::RomLoader && !zeroSeen_) {
        if (bytes.size() == 1 && bytes[0] == 0x00) {
            zeroSeen_ = true;
            reply(Step::RomIdentification, 0, 0xD5);
        } else {
            complain("ROM loader: waiting for 00h, got " + hex(bytes[0]));
        }
        return;
    }
    if (phase_ == Phase::RomLoader) {
        if (!same(bytes, kStage1Image)) {
            complain("ROM loader: a write of " + std::to_string(bytes.size()) +
                     " bytes is not stage 1");
            phase_ = Phase::Finished;
            return;
        }
        phase_ = Phase::Stage1;
        reply(Step::Stage1Answer, 0, 0x22);
        return;
    }
    if (same(bytes, kStage2FlashImage) || same(bytes, kStage2BackupImage)) {
        // Kept until the loader's end-of-file frame, when it selects the monitor to start.
        backupVariant_ = same(bytes, kStage2BackupImage);
        phase_ = Phase::Loader;
        reply(Step::Stage2Answer, 0, 0x55);
    } else {
        complain("stage 1: a write of " + std::to_string(bytes.size()) +
                 " bytes is neither stage-2 variant");
        phase_ = Phase::Finished;
    }
}

void ScriptedInstrument::takeLoaderFrame(const std::vector<std::uint8_t>& frame) {
    // Malformed frames are counted too, so a fault's index is the place of the frame among all
    // those written, from 0.
    const int number = frameNumber_++;
    if (!wellFormed(frame)) {
        complain("stage-2 loader: frame " + std::to_string(number) + " of type " + hex(frame[0]) +
                 " and " + std::to_string(frame.size()) + " bytes");
    }
    // A malformed frame is answered like a good one: the run goes on and the complaint alone tells
    // of it.
    reply(Step::LoaderFrameReply, number, frameReply(frame));
    if (frame[0] != 0x01) {
        return;
    }
    // Once it has answered the end of file, the loader starts the monitor it was given.
    frameNumber_ = 0;
    if (backupVariant_) {
        phase_ = Phase::BackupMonitor;
        return;
    }
    phase_ = Phase::FlashMonitor;
    // The flash monitor speaks first: 19 bytes, 00h to 12h, without being asked. A Protected fault
    // on sector 11 turns its 0Bh into 8Bh. The backup monitor, by contrast, starts silently.
    for (int n = 0; n < kSectors; ++n) {
        reply(Step::ProtectionBytes, n, static_cast<std::uint8_t>(n));
    }
}

void ScriptedInstrument::takeFlashMonitor(const std::vector<std::uint8_t>& bytes) {
    // Write frames are judged whole, whereas the unprotect and erase commands below are single
    // bytes that may share a write.
    if (flashStep_ == FlashStep::Write) {
        takeWriteFrame(bytes);
        return;
    }
    for (std::uint8_t byte : bytes) {
        if (flashStep_ == FlashStep::Unprotect) {
            if (byte == 0x06) {
                flashStep_ = FlashStep::Erase;
                sector_ = 0;
                reply(Step::UnprotectAnswer, 0, 0x06);
            } else {
                complain("flash monitor: waiting for 06h, got " + hex(byte));
            }
        } else if (flashStep_ == FlashStep::Erase) {
            // The low 7 bits name the sector and bit 7 asks for its erase: for sector 11, 8Bh
            // erases and 0Bh leaves it as it is. Sectors must come in order from 0 to 18; a wrong
            // number gets no answer and the same sector stays awaited.
            if ((byte & 0x7F) != sector_) {
                complain("flash monitor: waiting for the command of sector " +
                         std::to_string(sector_) + ", got " + hex(byte));
                continue;
            }
            auto answer = static_cast<std::uint8_t>(sector_);
            if (byte & 0x80) {
                const std::uint32_t end = kSectorEnds[static_cast<std::size_t>(sector_)];
                // Sector 11, for instance, is filled from 80000h up to 8FFFFh. This happens before
                // the answer, so a fault on the answer does not undo the erase.
                for (std::uint32_t address = sectorStart(sector_); address < end; ++address) {
                    flash.at(address) = 0xFF;
                }
                erased_[static_cast<std::size_t>(sector_)] = true;
                answer |= 0x80;
            }
            reply(Step::EraseAnswer, sector_, answer);
            // The command of sector 18 opens the write step, with addresses counted from page 0
            // until a page frame comes.
            if (++sector_ == kSectors) {
                flashStep_ = FlashStep::Write;
                pageBase_ = 0;
            }
        } else {
            // Reached when bytes follow the command of sector 18 in the same write: the step has
            // changed to Write inside this loop.
            complain("flash monitor: " + hex(byte) + " in the write of the last sector command");
        }
    }
}

void ScriptedInstrument::takeWriteFrame(const std::vector<std::uint8_t>& frame) {
    const int number = frameNumber_++;
    if (!wellFormed(frame)) {
        complain("flash monitor: write frame " + std::to_string(number) + " of type " +
                 hex(frame[0]) + " and " + std::to_string(frame.size()) + " bytes");
    } else if (frame[0] == 0x01) {
        phase_ = Phase::Finished;  // the end of file gets no answer
        return;
    } else if (frame[0] == 0x02 || frame[0] == 0x04) {
        // Page 08h gives a base of 80000h, which holds for the data frames up to the next page
        // frame.
        pageBase_ = static_cast<std::uint32_t>(frame[1]) << 16;
    } else {
        // The address has its high byte first: with page 08h, bytes 12h 34h give 81234h.
        const std::uint32_t first =
            pageBase_ + (static_cast<std::uint32_t>(frame[2]) << 8) + frame[3];
        std::string trouble;
        for (std::size_t i = 4; i < frame.size(); ++i) {
            const std::uint32_t address = first + static_cast<std::uint32_t>(i - 4);
            // Must come before sectorOf() and flash.at(), which need an address inside the flash.
            // The bytes of the frame already stored stay there.
            if (address >= kFlashBytes) {
                trouble = "beyond the flash";
                break;
            }
            // Trouble does not stop the store, so `flash` shows what was sent. One complaint is
            // made per frame, naming the last trouble found.
            if (!erased_[static_cast<std::size_t>(sectorOf(address))]) {
                trouble = "into a sector not erased in this session";
            } else if (flash.at(address) != 0xFF) {
                trouble = "over programmed bytes";
            }
            flash.at(address) = frame[i];
        }
        if (!trouble.empty()) {
            char where[16];
            std::snprintf(where, sizeof where, "%05Xh", static_cast<unsigned>(first));
            complain("flash monitor: write frame " + std::to_string(number) + " at " + where +
                     " writes " + trouble);
        }
    }
    reply(Step::FlashFrameReply, number, frameReply(frame));
}

void ScriptedInstrument::takeBackupMonitor(std::uint8_t byte) {
    // A backup is 53h, its echo, then 06h, which releases the image. A restore is 72h, its echo,
    // then the data at once, with no start byte.
    switch (backupStep_) {
        case BackupStep::Command:
            if (byte == 0x53) {
                backupStep_ = BackupStep::Start;
                reply(Step::BackupEcho, 0, 0x53);
            } else if (byte == 0x72) {
                backupStep_ = BackupStep::Restore;
                group_.clear();
                groupNumber_ = 0;
                reply(Step::RestoreEcho, 0, 0x72);
            } else {
                complain("backup monitor: waiting for a command, got " + hex(byte));
            }
            break;
        case BackupStep::Start:
            if (byte == 0x06) {
                backupStep_ = BackupStep::Command;
                sendImage();
            } else {
                complain("backup monitor: waiting for the start byte 06h, got " + hex(byte));
            }
            break;
        // Every byte here is data, even 53h or 72h, until all 512 groups are in.
        case BackupStep::Restore: {
            group_.push_back(byte);
            if (group_.size() < kGroupDataBytes) {
                break;
            }
            std::uint8_t sum = 0;
            for (std::size_t i = 0; i < kGroupDataBytes; ++i) {
                data.at(groupNumber_ * kGroupDataBytes + i) = group_[i];
                // Only the low 8 bits are kept: sixteen bytes of 20h add up to 200h and are
                // answered with 00h.
                sum = static_cast<std::uint8_t>(sum + group_[i]);
            }
            group_.clear();
            reply(Step::RestoreGroupReply, static_cast<int>(groupNumber_), sum);
            if (++groupNumber_ == kGroups) {
                backupStep_ = BackupStep::Command;
            }
            break;
        }
    }
}

// Each group's 16 data bytes, then the low 8 bits of their sum.
void ScriptedInstrument::sendImage() {
    // Counts data and sum bytes alike, 17 to a group: the sum of group 0 has index 16, and the
    // last byte of the stream 8703.
    int position = 0;
    for (unsigned group = 0; group < kGroups; ++group) {
        std::uint8_t sum = 0;
        for (unsigned i = 0; i < kGroupDataBytes; ++i) {
            const std::uint8_t byte = data.at(group * kGroupDataBytes + i);
            // Summed from the stored byte, before any fault: a WrongByte on a data byte leaves the
            // group's sum as it was, so the two disagree.
            sum = static_cast<std::uint8_t>(sum + byte);
            if (!reply(Step::BackupByte, position++, byte)) {
                return;
            }
        }
        if (!reply(Step::BackupByte, position++, sum)) {
            return;
        }
    }
}

bool ScriptedInstrument::reply(Step step, int index, std::uint8_t byte) {
    bool send = true;
    std::uint32_t afterMs = 0;
    // Matching faults add up in list order: a Late and a WrongByte on one answer both take effect,
    // and of two wrong bytes the later one wins.
    for (const Fault& fault : faults) {
        if (fault.step != step || (fault.index != kEveryTime && fault.index != index)) {
            continue;
        }
        switch (fault.kind) {
            case FaultKind::Silent:
                send = false;
                break;
            case FaultKind::WrongByte:
                byte = fault.wrongByte;
                break;
            case FaultKind::Late:
                afterMs = fault.lateMs;
                break;
            case FaultKind::Protected:
                byte |= 0x80;
                break;
            case FaultKind::StopSending:
                // Only sendImage() heeds this false; for an answer given elsewhere, StopSending
                // comes to the same as Silent.
                return false;
        }
    }
    if (send) {
        port_.answer({byte}, afterMs);
    }
    return true;
}

void ScriptedInstrument::complain(const std::string& what) {
    complaints_.push_back(what);
}

}  // namespace kl720::test
