// The simulator's command line. Input: the arguments, separated by zero bytes (at most 64).
// Every refusal must be std::invalid_argument with a reason; anything taken must lie within the
// ranges the options promise, and a fault must keep the index it was given.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator/command_line.h"
#include "simulator/faults.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"

namespace {

using kl720::fuzz::require;
namespace sim = kl720::sim;

constexpr std::size_t kMostArguments = 64;

std::vector<std::string> argumentsIn(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments(1);
    for (std::size_t i = 0; i < size && arguments.size() <= kMostArguments; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    return arguments;
}

// The second field of "STEP:INDEX:KIND...", when it is made of digits.
std::string indexFieldOf(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return "";
    }
    const std::size_t end = text.find(':', colon + 1);
    const std::string field =
        text.substr(colon + 1, end == std::string::npos ? end : end - colon - 1);
    return !field.empty() && field.find_first_not_of("0123456789") == std::string::npos ? field
                                                                                        : "";
}

std::string withoutLeadingZeros(const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

void checkFaultText(const std::string& text, const sim::Fault& fault) {
    require(fault.index >= -1 && fault.index <= sim::lastIndexOf(fault.step),
            "a fault's index lies within its step's range");
    const std::string index = indexFieldOf(text);
    require(index.empty() ? fault.index == -1
                          : std::to_string(fault.index) == withoutLeadingZeros(index),
            "a fault keeps the index it was given, or every occurrence without one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kl720::fuzz::OutcomeCounts counts("simulator_command_line", {"taken", "refused"});
    const std::vector<std::string> arguments = argumentsIn(data, size);
    sim::SimulatorOptions options;
    try {
        options = sim::parseCommandLine(arguments);
    } catch (const std::invalid_argument& refusal) {
        require(refusal.what()[0] != '\0', "a refusal gives its reason");
        counts.count(1);
        return 0;
    }
    counts.count(0);
    require(options.portNumber >= 1 && options.portNumber <= 99, "the port is 1 to 99");
    require(options.config.eraseMs <= 600000 && options.config.eraseMsSector11 <= 600000,
            "erase times are at most 600000 ms");
    require(options.exitAfterSeconds <= 7 * 24 * 3600, "the run lasts at most a week");
    std::vector<std::string> faultTexts;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--fault") {
            faultTexts.push_back(arguments[++i]);
        } else if (arguments[i] != "-h" && arguments[i] != "--help" &&
                   arguments[i] != "--no-pacing" && arguments[i] != "--auto-power-cycle" &&
                   arguments[i] != "--samples") {
            ++i;  // the option's value
        }
    }
    require(faultTexts.size() == options.config.faults.size(), "every --fault gives one fault");
    for (std::size_t i = 0; i < faultTexts.size(); ++i) {
        checkFaultText(faultTexts[i], options.config.faults[i]);
        sim::checkFault(options.config.faults[i]);
    }
    return 0;
}
