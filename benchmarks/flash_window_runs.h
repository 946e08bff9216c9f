#pragma once

#include <memory>
#include <optional>
#include <string>

#include "benchmarks/run_cost.h"
#include "simulator/instrument/instrument.h"

class QApplication;

namespace kl720::bench {

// The flash terminal's window pressed into runs as the operator starts them, with its "Transfert
// Flash" button, on Qt's offscreen platform unless QT_QPA_PLATFORM names another one.
class FlashWindowRuns {
  public:
    FlashWindowRuns(int& argc, char** argv);
    ~FlashWindowRuns();

    // One "Fabrication" run at 115200 bit/s, from the button press until the window reports the
    // run's end, against a fresh instrument on COM1 of `folder` (which holds the sample files);
    // the window starts up in that folder. Nothing when the run showed a box other than its
    // closing beep or the instrument saw a protocol violation.
    std::optional<RunCost> run(const std::string& folder, const sim::InstrumentConfig& config);

  private:
    std::unique_ptr<QApplication> application_;
};

}  // namespace kl720::bench
