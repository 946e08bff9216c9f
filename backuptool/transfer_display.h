#pragma once

#include <cstdint>
#include <string>

#include "backuptool/transfer_panel.h"
#include "display/progress_pair.h"

namespace kl720 {

// Both gauges to 0 with the progress counter left at 0 (the stage-3 streaming sets only the
// total and counts on it), and Lb_etat_flash to "Etat inactif" on grey. Lb_etat_boot and the
// byte count keep what they show.
void resetTransferDisplay(RunPanel& panel, ProgressPair& progress);

// Lb_adresse_ecrit0: the count in upper-case hexadecimal, right-aligned in five characters.
std::string byteCountText(std::uint32_t count);

// Edit1: the last group of the image, its 16 data bytes and its checksum, as two-digit values
// joined by "-".
class TransferTrace {
  public:
    explicit TransferTrace(TransferPanel& panel) : panel_(panel) {}

    void clear();
    // The byte at `position` of the image (0 to 8703); only the last group shows.
    void note(unsigned position, std::uint8_t byte);

  private:
    TransferPanel& panel_;
    std::string text_;
};

}  // namespace kl720
