#pragma once

namespace kl720::sim {

// Where the instrument answers. Steps with an index count it within one power-up; the others
// count their occurrences from the moment the instrument was created (0 for the first).
// Header-only, so that a stand-in for the instrument can name the same points without the
// simulator's code.
enum class Step {
    RomIdentification,  // the byte answering the zero byte
    Stage1Answer,       // 22h
    Stage2Answer,       // 55h
    LoaderFrameReply,   // index = frame number from 0 in the stage-3 loading
    ProtectionBytes,    // index = sector; kind Protected sets bit 7
    UnprotectAnswer,    // 06h
    EraseAnswer,        // index = sector
    FlashFrameReply,    // index = frame number from 0 in the flash write
    BackupEcho,         // 53h
    BackupByte,         // index = position 0..8703 of the image stream
    RestoreEcho,        // 72h
    RestoreGroupReply,  // index = group 0..511
};

}  // namespace kl720::sim
