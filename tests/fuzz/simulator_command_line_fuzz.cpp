// The simulator's command line. Input: the arguments, separated by zero bytes (at most 64).
// Every refusal must be std::invalid_argument with a reason; anything taken must lie within the
// ranges the options promise, and a fault must keep the index it was given.
#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "simulator/faults/faults.h"
#include "simulator/program/kl720sim_command_line.h"
#include "tests/fuzz/fuzz_arguments.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"

namespace {

using kl720::fuzz::argumentsIn;
using kl720::fuzz::require;
namespace sim = kl720::sim;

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

// The --fault texts for every instrument, and those given after --for for one port alone.
struct FaultTexts {
    std::vector<std::string> forAll;
    std::map<int, std::vector<std::string>> forOne;
};

// Called only on arguments the parser took, where every --for value is a port number.
FaultTexts faultTextsIn(const std::vector<std::string>& arguments) {
    FaultTexts texts;
    std::vector<std::string>* scope = &texts.forAll;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "--fault") {
            scope->push_back(arguments[++i]);
        } else if (arguments[i] == "--for") {
            scope = &texts.forOne[std::stoi(arguments[++i])];
        } else if (arguments[i] != "-h" && arguments[i] != "--help" &&
                   arguments[i] != "--no-pacing" && arguments[i] != "--auto-power-cycle" &&
                   arguments[i] != "--samples") {
            ++i;  // the option's value
        }
    }
    return texts;
}

// The instrument linked as COM`port` has the faults for all, then those given for it alone.
void checkFaults(const FaultTexts& texts, int port, const sim::InstrumentConfig& config) {
    std::vector<std::string> expected = texts.forAll;
    if (const auto own = texts.forOne.find(port); own != texts.forOne.end()) {
        expected.insert(expected.end(), own->second.begin(), own->second.end());
    }
    require(expected.size() == config.faults.size(), "every --fault gives one fault");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        checkFaultText(expected[i], config.faults[i]);
        sim::checkFault(config.faults[i]);
    }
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
    const int instrumentCount = static_cast<int>(options.instruments.size());
    require(instrumentCount >= 1 && instrumentCount <= sim::kMostInstruments,
            "a bench of 1 to 16 instruments");
    require(options.portNumber + instrumentCount - 1 <= sim::kHighestPort,
            "every link of the bench is COM99 or below");
    for (const sim::InstrumentConfig& config : options.instruments) {
        require(config.eraseMs <= 600000 && config.eraseMsSector11 <= 600000,
                "erase times are at most 600000 ms");
    }
    require(options.exitAfterSeconds <= 7 * 24 * 3600, "the run lasts at most a week");
    const FaultTexts faultTexts = faultTextsIn(arguments);
    for (int index = 0; index < instrumentCount; ++index) {
        checkFaults(faultTexts, options.portNumber + index,
                    options.instruments[static_cast<std::size_t>(index)]);
    }
    return 0;
}
