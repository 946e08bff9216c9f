#pragma once

namespace kl720::sim {

// Where the instrument is. RomLoader: waiting for the zero byte or taking the 32 stage-1 bytes;
// Stage1: taking the 172 stage-2 bytes; Stage2: taking record frames; Finished: the flash write
// has ended, or the session ended on a refused stage image (only a power cycle helps).
enum class InstrumentPhase { RomLoader, Stage1, Stage2, FlashMonitor, BackupMonitor, Finished };

}  // namespace kl720::sim
