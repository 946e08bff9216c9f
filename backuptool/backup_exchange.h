#pragma once

#include <cstdint>
#include <functional>

#include "backuptool/transfer_display.h"
#include "backuptool/transfer_run.h"

namespace kl720 {

// The backup monitor's side of a backup, shared by the backup and the verification: what goes on
// the wire is the same byte for byte, only what is done with the received bytes differs.

// Sends 53h and waits for its echo. False once "Sauvegarde non prise en compte" is shown.
bool backupCommandTaken(TransferRun& run);

// Sends the start byte 06h, then takes the instrument's 8704 bytes, each handed to `take` as it
// arrives and noted on the progress pair and the trace, each group confirmed by its checksum.
// False once the failure is shown; `beforeFailure` runs first (a backup drops its new file there,
// before the operator sees why).
bool receiveImage(TransferRun& run, TransferTrace& trace,
                  const std::function<void(std::uint8_t)>& take,
                  const std::function<void()>& beforeFailure);

}  // namespace kl720
