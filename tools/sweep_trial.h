#pragma once

#include <string>
#include <vector>

#include "tools/answer_points.h"
#include "tools/run_material.h"

namespace kl720::tools {

struct TrialResult {
    std::string outcome;                  // what the run showed, in short
    std::vector<std::string> deviations;  // each way it differs from what it must do
    double seconds = 0;
    bool survived() const { return deviations.empty(); }
};

// One run of the point's kind in a fresh folder against a fresh simulator at 115200 bit/s with
// line pacing, with the mishap made at the point; then every check of what it showed and left.
TrialResult runTrial(const AnswerPoint& point, Mishap mishap, const RunMaterial& material);

}  // namespace kl720::tools
