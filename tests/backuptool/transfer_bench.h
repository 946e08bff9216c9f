/*
 * Sets up a transfer run against the simulator's instrument through the system's serial port, in
 * real time. The constructor writes the files, starts the instrument and only then opens the port
 * on it; after that a test calls `backUp()` or `restore()` and reads the recorded boxes and panel.
 */
#pragma once

#include <string>
#include <vector>

#include "backuptool/transfer_run.h"
#include "doubles/recording_boxes.h"
#include "doubles/recording_transfer_panel.h"
#include "doubles/temp_folder.h"
#include "line_setup/line_settings.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"

namespace kl720::test {

// A working folder with the sample monitor, a simulated instrument on its COM1 at 115200 bit/s
// with line pacing, and the window's side of a run recorded.
class TransferBench {
  public:
    explicit TransferBench(std::vector<sim::Fault> faults = {},
                           const std::vector<std::uint8_t>& instrumentData = {}) {
        sim::writeSampleFiles(folder.path());
        // Written before the instrument is made, which is given this file's path. Empty data
        // leaves the folder as writeSampleFiles made it.
        if (!instrumentData.empty()) {
            writeBytes(dataFile, instrumentData);
        }
        sim::InstrumentConfig config;
        config.dataPath = dataFile;
        config.paceAtLineRate = true;
        config.faults = std::move(faults);
        instrument = std::make_unique<sim::Instrument>(config);
        // The link goes into the same folder that makeSystemSerialPort was given, under the number
        // that `open(1)` asks for, so it must be there before the port is opened.
        instrument->linkAsPort(folder.path(), 1);
        instrument->start();
        port.open(1);
        configureLine(port, 115200);
    }

    void backUp() { runBackup(run); }
    void restore() { runRestore(run); }

    std::vector<std::uint8_t> receivedByMonitor() const { return instrument->receivedByMonitor(); }
    std::vector<std::string> complaints() const { return instrument->violations(); }

    TempFolder folder;
    const std::string stage3File = folder.file("Sauv_720.h86");
    const std::string backupFile = folder.file("KL720.sav");
    const std::string dataFile = folder.file("data.bin");
    SystemTick ticks;
    RecordingBoxes boxes;
    RecordingTransferPanel panel;
    ProgressPair progress{panel};
    std::unique_ptr<SerialPort> ownedPort = makeSystemSerialPort(ticks, folder.path());
    // Lets the run and the tests use the port as an object; `ownedPort` must stay declared above
    // it.
    SerialPort& port = *ownedPort;
    TransferRun run{port, panel, boxes, progress, stage3File, backupFile};
    // Made in the constructor body, once its data file is ready. Being the last member it is
    // destroyed first, before the port and the folder.
    std::unique_ptr<sim::Instrument> instrument;
};

}  // namespace kl720::test
