#include "port_survey/sysfs_ports.h"

#include <algorithm>
#include <filesystem>

#include "port_survey/printable_line.h"

namespace kl720 {

namespace fs = std::filesystem;

namespace {

// Bounds on what sysfs is trusted with: entries read, an attribute's length, levels climbed from
// a tty to its USB device.
constexpr std::size_t kMostTtys = 4096;
constexpr std::size_t kMostAttributeBytes = 256;
constexpr int kMostLevelsToUsbDevice = 6;

// An attribute's first line, with control characters shown as '?'; empty when unreadable.
std::string attribute(const fs::path& file) {
    std::string text = printableFirstLine(file, kMostAttributeBytes);
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// The driver of the hardware behind a tty. Since Linux 6.5 a serial core port's device is an
// abstract one on the serial-base bus (driver "port"); the UART's own driver is above it.
std::string driverName(const fs::path& device) {
    std::error_code error;
    fs::path place = fs::canonical(device, error);
    for (int level = 0; !error && level < kMostLevelsToUsbDevice && place.has_relative_path();
         ++level) {
        const fs::path driver = fs::read_symlink(place / "driver", error);
        const fs::path bus = fs::read_symlink(place / "subsystem", error);
        if (!driver.empty() && bus.filename() != "serial-base") {
            return driver.filename().string();
        }
        error.clear();
        place = place.parent_path();
    }
    return {};
}

// The USB device above a tty's device (its interface's parent), or empty when it is not USB.
fs::path usbDeviceAbove(const fs::path& device) {
    std::error_code error;
    fs::path place = fs::canonical(device, error);
    for (int level = 0; !error && level < kMostLevelsToUsbDevice && place.has_relative_path();
         ++level) {
        if (fs::exists(place / "idVendor", error)) {
            return place;
        }
        place = place.parent_path();
    }
    return {};
}

std::string usbDescription(const fs::path& usb) {
    std::string text = attribute(usb / "product");
    const std::string maker = attribute(usb / "manufacturer");
    if (!maker.empty()) {
        text += (text.empty() ? "" : ", ") + maker;
    }
    text += (text.empty() ? "USB " : " (USB ") + attribute(usb / "idVendor") + ":" +
            attribute(usb / "idProduct") + (text.empty() ? "" : ")");
    return text;
}

bool legacyUartWithoutHardware(const fs::path& entry, const std::string& name) {
    return name.starts_with("ttyS") && attribute(entry / "type") == "0";
}

std::string describe(const fs::path& entry, const std::string& driver) {
    const fs::path usb = usbDeviceAbove(entry / "device");
    const std::string text = usb.empty() ? std::string() : usbDescription(usb) + ", ";
    // The kernel writes its messages there, and a login may be offered on it.
    const std::string console = attribute(entry / "console") == "Y" ? ", console du noyau" : "";
    return text + "pilote " + driver + console;
}

}  // namespace

std::vector<SystemPort> sysfsPorts(const SurveyPlaces& places) {
    std::vector<SystemPort> ports;
    std::error_code error;
    fs::directory_iterator entries(fs::path(places.sys) / "class" / "tty", error);
    std::size_t seen = 0;
    for (; !error && entries != fs::directory_iterator() && seen < kMostTtys;
         entries.increment(error), ++seen) {
        const fs::path entry = entries->path();
        const std::string name = entry.filename().string();
        // A virtual terminal, the console or a pseudo-terminal has no device, or no driver.
        const std::string driver = driverName(entry / "device");
        if (driver.empty() || legacyUartWithoutHardware(entry, name)) {
            continue;
        }
        ports.push_back({places.dev + "/" + name, describe(entry, driver)});
    }
    std::sort(ports.begin(), ports.end(),
              [](const SystemPort& a, const SystemPort& b) { return a.device < b.device; });
    return ports;
}

}  // namespace kl720
