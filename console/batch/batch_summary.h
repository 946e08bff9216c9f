#pragma once

#include <string>
#include <vector>

#include "console/run/console_run.h"

namespace kl720 {

// One instrument's row of the batch's table.
struct BatchRow {
    std::string port;
    RunEnding ending;
};

// The table at a batch's end, one row per instrument: its port, its duration and how it ended
// ("réussi", the run's own failure text...). Every row starts with its port; a terminal also gets
// the columns' titles above them.
std::vector<std::string> batchTable(const std::vector<BatchRow>& rows, bool withTitles);

// The batch's last line: how many instruments succeeded, and the batch's time.
std::string batchLastLine(std::string_view name, const std::vector<BatchRow>& rows,
                          bool interrupted, const std::string& duration);

}  // namespace kl720
