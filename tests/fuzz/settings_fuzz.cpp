// The one-value settings files and the number conversion. Input: the settings file's bytes.
// The value read is the file up to its first line end; the conversion takes it, and the whole
// input as a text, and is held against the definition of a signed 32-bit decimal.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system/settings_files.h"
#include "system/standard_error.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

using kl720::fuzz::require;

// Blanks, an optional sign, then one or more decimal digits whose value fits 32 signed bits.
std::optional<int> integerByDefinition(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL) {
            return std::nullopt;
        }
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// True when the conversion came to the value by definition, or refused it with its text.
bool convertsByDefinition(std::string_view text) {
    const std::optional<int> expected = integerByDefinition(text);
    try {
        return expected == kl720::toInteger(text);
    } catch (const kl720::StandardError& refusal) {
        return !expected && refusal.text() == "'" + std::string(text) +
                                                  "' n'est pas une valeur entière correcte.";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kl720;
    static fuzz::InputFile file;
    static fuzz::OutcomeCounts counts("settings", {"integer", "not an integer"});
    const std::string& path = file.write(data, size);
    const std::string content(reinterpret_cast<const char*>(data), size);
    const std::string firstLine = content.substr(0, content.find_first_of("\r\n"));

    require(loadSetting(path, "38400") == firstLine, "a settings file's value is its first line");
    require(readExistingSetting(path) == firstLine, "reading without writing gives the same value");
    require(convertsByDefinition(firstLine), "the value converts as a 32-bit decimal");
    require(convertsByDefinition(content), "any text converts as a 32-bit decimal");
    counts.count(integerByDefinition(firstLine) ? 0 : 1);
    return 0;
}
