/*
 * Tells a COM number from a device path by the form of the name alone, and opens the port
 * accordingly.
 */
#include "console/request/port_choice.h"

#include <cctype>
#include <charconv>

namespace kl720 {

std::optional<int> comPortNumber(const std::string& name) {
    // The shortest match is "COM" and one digit; this also keeps the prefix loop inside the name.
    if (name.size() < 4) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
            return std::nullopt;
        }
    }
    int number = 0;
    const char* digits = name.data() + 3;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(digits, end, number);
    // The number must fit an int and reach the end of the name: "COM3" gives 3, "COM3x" gives
    // none.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return number;
}

PortOpening openNamedPort(SerialPort& port, const std::string& name) {
    if (const std::optional<int> number = comPortNumber(name)) {
        return port.open(*number);
    }
    return port.openDevice(name);
}

}  // namespace kl720
