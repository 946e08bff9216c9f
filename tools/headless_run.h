#pragma once

#include <array>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "flashloader/sector_map.h"
#include "link/serial_port.h"
#include "tools/answer_points.h"
#include "tools/expected_outcome.h"

namespace kl720::tools {

using Selection = std::array<bool, kSectorCount>;

// One run as a window would start it, with the window's side recorded instead of shown.
struct RunSetting {
    RunSetting(RunKind run, SerialPort& port, ProtectionTable& protectionTable, std::string folder,
               std::string backupFile)
        : run(run),
          port(port),
          protectionTable(protectionTable),
          folder(std::move(folder)),
          backupFile(std::move(backupFile)) {}

    RunKind run;
    SerialPort& port;
    ProtectionTable& protectionTable;  // the flash terminal keeps it from one run to the next
    std::string folder;                // the working folder, with the monitors and the application
    std::string backupFile;
    Selection selection{};
    std::vector<bool> answers;  // to the questions, in order; OK once they are used up
    std::chrono::milliseconds bound{60000};
};

// What the run showed and how it left the window and the port.
struct RunRecord {
    std::vector<ShownBox> shown;
    int beeps = 0;  // the lone beeps, not those of the boxes
    // The run's last two steps enabled the port selector, then the speed selector.
    bool selectorsEnabledLast = false;
    std::string transferStatus;
    std::string addressShown;  // the flash terminal's address label at the end
    bool portOpen = false;
    double seconds = 0;
};

// Runs it on a thread of its own and ends the program when it is stuck past `bound`.
RunRecord performRun(const RunSetting& setting);

// The failure box a run ended on, when it ended on one.
const ShownBox* failureShown(const RunRecord& record);

}  // namespace kl720::tools
