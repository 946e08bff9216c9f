#pragma once

#include <optional>
#include <string>
#include <vector>

#include "benchmarks/run_cost.h"

namespace kl720::bench {

// What a program run as a child process cost, from its start until it was waited for: the wall
// time and its own processor time (user and system, every thread of it and of the children it
// waited for), not the benchmark's.
struct ChildRun {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    RunCost cost;
    long peakResidentKiB = 0;  // the most resident memory it held at any time
};

// Runs `argv` (argv[0] a path) in `folder` with its input from /dev/null and its output and
// errors into `outputPath`. A child still running after `limitSeconds` is killed.
ChildRun runChild(const std::vector<std::string>& argv, const std::string& folder,
                  const std::string& outputPath, double limitSeconds);

}  // namespace kl720::bench
