#pragma once

#include <atomic>

namespace kl720 {

// The few console calls that differ between POSIX systems and Windows.

bool standardInputIsTerminal();
bool standardOutputIsTerminal();

// From this call on, Ctrl-C (and a request to terminate, or on POSIX systems the loss of the
// terminal) sets the returned flag instead of ending the process, and a read of standard input
// that it interrupts returns. A second one ends the process as the system would have ended it the
// first time.
const std::atomic<bool>& watchForInterruption();

// A reader that goes away (`kl720 ... | head -1`) leaves the run to end on its own: writes to
// the output then fail quietly instead of ending the process half way through a run.
void keepRunningWithoutReader();

}  // namespace kl720
