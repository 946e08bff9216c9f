#pragma once

namespace kl720::sim {

// Silent: the answer is not sent; WrongByte: another byte is sent instead; Late: sent after a
// delay; Protected: ProtectionBytes only, bit 7 set; StopSending: BackupByte only, nothing more
// from that position on. Header-only for the same reason as Step.
enum class FaultKind { Silent, WrongByte, Late, Protected, StopSending };

}  // namespace kl720::sim
