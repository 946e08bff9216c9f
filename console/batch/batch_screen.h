#pragma once

#include <cstddef>

#include "console/batch/batch_board.h"
#include "console/terminal/screen.h"

namespace kl720 {

// The screen of one instrument's run in a batch: its lines go to the batch's board, marked as
// its own.
class BatchScreen final : public Screen {
  public:
    BatchScreen(BatchBoard& board, std::size_t instrument, bool quiet)
        : Screen(board.live(), quiet), board_(board), instrument_(instrument) {}

  protected:
    void putLine(Channel channel, std::string_view text) override {
        board_.line(instrument_, channel == Channel::Reports, text);
    }
    void putBar(const ProgressReading& reading) override { board_.progress(instrument_, reading); }
    // The board keeps the gauge's last reading on the instrument's line.
    void putBarEnd() override {}
    void putPrompt(std::string_view text) override { board_.line(instrument_, false, text); }

  private:
    BatchBoard& board_;
    const std::size_t instrument_;
};

}  // namespace kl720
