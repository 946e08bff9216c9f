#pragma once

#include <string>
#include <vector>

#include "backuptool/transfer_run.h"
#include "doubles/recording_boxes.h"
#include "doubles/recording_transfer_panel.h"
#include "doubles/temp_folder.h"
#include "line_setup/line_settings.h"
#include "simulator/memory/sample_files.h"
#include "tests/support/scripted_instrument.h"

namespace kl720::test {

// A working folder with the sample monitor, a scripted instrument on COM1 on the fake clock that
// holds `instrumentData` (the sample data unless told), and the window's side of a run recorded.
class ScriptedTransferBench {
  public:
    explicit ScriptedTransferBench(
        std::vector<Fault> faults = {},
        std::vector<std::uint8_t> instrumentData = sim::sampleDataBytes()) {
        sim::writeSampleFiles(folder.path());
        instrument.faults = std::move(faults);
        instrument.data = std::move(instrumentData);
        port.open(1);
        configureLine(port, 115200);
    }

    void backUp() { runBackup(run); }
    void restore() { runRestore(run); }

    const std::vector<std::uint8_t>& receivedByMonitor() const {
        return instrument.receivedByMonitor();
    }
    const std::vector<std::string>& complaints() const { return instrument.complaints(); }

    TempFolder folder;
    const std::string stage3File = folder.file("Sauv_720.h86");
    const std::string backupFile = folder.file("KL720.sav");
    FakeTick clock;
    ScriptedPort port{clock};
    ScriptedInstrument instrument{port};
    RecordingBoxes boxes;
    RecordingTransferPanel panel;
    ProgressPair progress{panel};
    TransferRun run{port, panel, boxes, progress, stage3File, backupFile};
};

}  // namespace kl720::test
