/*
 * Keeps the serial port, the two selectors, the settings files and the remembered choices in step.
 * At start-up both settings are read first, because opening the remembered port takes its number
 * and speed from the choices they fill. Later a run can reopen the port from the selectors' text,
 * and an operator's pick is both applied and saved. Each reopening closes the port first and sets
 * the line again afterwards.
 */
#include "line_setup/line_settings.h"

#include "line_setup/port_opening.h"
#include "system/settings_files.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

template <std::size_t N>
int itemIndex(const std::array<std::string_view, N>& items, std::string_view text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (items[i] == text) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Drops the leading "COM" of a port item.
std::string portDigits(const std::string& item) {
    // The length test keeps substr from throwing on a text shorter than three characters.
    return item.size() > 3 ? item.substr(3) : "";
}

}  // namespace

// The file holds the number alone: "3" is shown as "COM3", item 2, while "7" is shown as "COM7"
// with item -1 and is still the number kept for the opening.
void readPortSetting(const WorkingFiles& files, LineSelectors& selectors, LineChoices& choices) {
    const std::string value = loadSetting(files.portFile, "1");
    const std::string shown = "COM" + value;
    selectors.showPort(shown, itemIndex(kPortItems, shown));
    choices.portNumber = toInteger(value);
}

void readSpeedSetting(const WorkingFiles& files, LineSelectors& selectors, LineChoices& choices) {
    const std::string value = loadSetting(files.speedFile, "38400");
    selectors.showSpeed(value, itemIndex(kSpeedItems, value));
    choices.speed = toInteger(value);
}

void configureLine(SerialPort& port, int speed) {
    port.setParity(kParityNone);
    port.setByteSize(8);
    port.setStopBits(kStopBitsTwo);
    port.setBaudRate(static_cast<std::uint32_t>(speed));
}

void openRememberedPort(SerialPort& port, const LineChoices& choices, MessageBoxes& boxes) {
    openPortOrNotify(port, choices.portNumber, boxes);
    openPortOrNotify(port, 1, boxes);  // does nothing while the remembered port is held
    configureLine(port, choices.speed);
}

void reopenPortFromSelectors(SerialPort& port, const LineSelectors& selectors,
                             MessageBoxes& boxes) {
    const std::string digits = portDigits(selectors.portText());
    // An opening keeps a port already held, so without this close the selected port would not be
    // taken.
    port.close();
    openPortOrNotify(port, toInteger(digits), boxes);
    port.setParity(kParityNone);
    port.setByteSize(8);
    port.setStopBits(kStopBitsTwo);
    port.setBaudRate(static_cast<std::uint32_t>(toInteger(selectors.speedText())));
}

void reopenPortIfGone(SerialPort& port, const LineSelectors& selectors, MessageBoxes& boxes) {
    if (port.heldPortGone()) {
        reopenPortFromSelectors(port, selectors, boxes);
    }
}

void pickPort(const std::string& item, const WorkingFiles& files, SerialPort& port,
              const LineChoices& choices, MessageBoxes& boxes) {
    const std::string digits = portDigits(item);
    // Saved before the opening, so the pick is remembered even when the port cannot be held.
    saveSetting(files.portFile, digits);
    port.close();
    openPortOrNotify(port, toInteger(digits), boxes);
    configureLine(port, choices.speed);
}

void pickSpeed(const std::string& item, const WorkingFiles& files, SerialPort& port,
               LineChoices& choices) {
    port.setBaudRate(static_cast<std::uint32_t>(toInteger(item)));
    // Kept for the next pickPort, which sets the reopened line from this value.
    choices.speed = toInteger(item);
    saveSetting(files.speedFile, item);
}

}  // namespace kl720
