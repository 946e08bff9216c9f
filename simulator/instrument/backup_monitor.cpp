// The backup monitor: sends the 8192 data bytes in checked groups, and takes them back.
#include <cstdio>

#include "simulator/instrument/instrument_engine.h"

namespace kl720::sim {

namespace {

constexpr std::uint8_t kBackupCommand = 0x53;
constexpr std::uint8_t kRestoreCommand = 0x72;
constexpr std::uint8_t kStartByte = 0x06;
constexpr std::size_t kGroupSize = 16;
constexpr std::size_t kGroupCount = kDataSize / kGroupSize;

// The sum is kept modulo 256: sixteen bytes of FFh add up to FF0h and give F0h.
std::uint8_t groupSum(const std::vector<std::uint8_t>& group) {
    unsigned sum = 0;
    for (std::uint8_t byte : group) {
        sum += byte;
    }
    return static_cast<std::uint8_t>(sum & 0xFF);
}

}  // namespace

// Handles one command to its end before it reads the next; the loop has no exit of its own.
void InstrumentEngine::runBackupMonitor() {
    startMonitor(Phase::BackupMonitor);
    note("backup monitor running, waiting for a command");
    while (true) {
        const std::uint8_t command = receiveWhileIdle();
        if (command == kBackupCommand) {
            answer(Step::BackupEcho, nextOccurrence(Step::BackupEcho), kBackupCommand);
            awaitStartByte();
            sendBackup();
        } else if (command == kRestoreCommand) {
            answer(Step::RestoreEcho, nextOccurrence(Step::RestoreEcho), kRestoreCommand);
            takeRestore();
        } else {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Backup monitor: received %02Xh where it takes the command 53h (backup) "
                          "or 72h (restore); ignored.",
                          command);
            violationOnce("backup command", text);
            // Skips the note below, because an ignored byte leaves the monitor waiting as before.
            continue;
        }
        note("backup monitor waiting for a command");
    }
}

void InstrumentEngine::awaitStartByte() {
    while (true) {
        const std::uint8_t byte = receiveWhileIdle();
        // Checked before the byte is judged, so a wrong byte that comes too soon is noticed as
        // well.
        checkPause({PausePoint::StartByte});
        if (byte == kStartByte) {
            return;
        }
        char text[160];
        std::snprintf(text, sizeof text,
                      "Backup monitor: expected the start byte 06h after the backup command, "
                      "received %02Xh; ignored.",
                      byte);
        violationOnce("start byte", text);
    }
}

void InstrumentEngine::sendBackup() {
    note("backup: sending 512 groups of 16 data bytes and their checksum");
    // Counts checksums as well as data bytes, to match the BackupByte index: the checksum of group
    // 1 is at position 17 + 16 = 33.
    int position = 0;
    for (std::size_t group = 0; group < kGroupCount; ++group) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < kGroupSize; ++i) {
            bytes.push_back(data_.at(group * kGroupSize + i));
        }
        // The sum is taken before push_back runs, so it covers the 16 data bytes and not itself.
        bytes.push_back(groupSum(bytes));
        for (std::uint8_t byte : bytes) {
            // A false result ends the whole backup, not just this group. position has not moved on
            // yet, so the note names the byte at which it stopped.
            if (!answer(Step::BackupByte, position, byte)) {
                note("backup stopped at position " + std::to_string(position));
                return;
            }
            ++position;
        }
    }
    note("backup sent");
}

void InstrumentEngine::takeRestore() {
    note("restore: taking 512 groups of 16 data bytes");
    for (std::size_t group = 0; group < kGroupCount; ++group) {
        const std::vector<std::uint8_t> bytes =
            receive(kGroupSize, {PausePoint::RestoreGroup, static_cast<int>(group)});
        // The reply is the sum of the bytes that arrived. Nothing is compared here, and the group
        // is stored whatever becomes of the answer, so it is for the PC to notice a bad transfer.
        answer(Step::RestoreGroupReply, static_cast<int>(group), groupSum(bytes));
        data_.store(group * kGroupSize, bytes);  // after the answer: it never waits for the disk
    }
    note("restore taken");
}

}  // namespace kl720::sim
