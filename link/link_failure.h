#pragma once

#include <optional>
#include <string_view>

namespace kl720 {

// A failure of the line or of the instrument's answer that the operator must be shown: the text
// and the caption of its report, as the run that met it shows them.
struct LinkFailure {
    std::string_view text;
    std::string_view caption;
};

// What a step of the protocol comes to: nothing when it completed, otherwise its failure.
using LinkOutcome = std::optional<LinkFailure>;

}  // namespace kl720
