#include "port_survey/sysfs_ports.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "doubles/temp_folder.h"

// sysfs as a recent kernel lays it out, in a folder of the test's own: a USB adapter behind
// usb-serial, a CDC modem interface, a UART behind the serial core's port device, a legacy UART
// name without hardware, a virtual terminal.

namespace kl720::test {
namespace {

namespace fs = std::filesystem;

class SysfsTree {
  public:
    SysfsTree() : sys_(folder_.path() + "/sys") {}

    // A device folder with its driver and bus, and the attributes given.
    fs::path device(const std::string& path, const std::string& bus, const std::string& driver) {
        const fs::path place = sys_ / "devices" / path;
        fs::create_directories(place);
        fs::create_directories(sys_ / "bus" / bus / "drivers" / driver);
        fs::create_directory_symlink(sys_ / "bus" / bus / "drivers" / driver, place / "driver");
        fs::create_directory_symlink(sys_ / "bus" / bus, place / "subsystem");
        return place;
    }
    void usbDevice(const std::string& path, const std::string& vendor, const std::string& product,
                   const std::string& name, const std::string& maker) {
        const fs::path place = sys_ / "devices" / path;
        fs::create_directories(place);
        writeText((place / "idVendor").string(), vendor + "\n");
        writeText((place / "idProduct").string(), product + "\n");
        writeText((place / "product").string(), name + "\n");
        writeText((place / "manufacturer").string(), maker + "\n");
    }
    fs::path tty(const std::string& name, const fs::path& device) {
        const fs::path entry = sys_ / "class" / "tty" / name;
        fs::create_directories(entry);
        if (!device.empty()) {
            fs::create_directory_symlink(device, entry / "device");
        }
        return entry;
    }
    SurveyPlaces places() const { return {sys_.string(), "/devices-here", "/proc"}; }

  private:
    TempFolder folder_;
    fs::path sys_;
};

TEST(SysfsPorts, DescribesEachPortWithHardwareAndLeavesOutTheOthers) {
    SysfsTree tree;
    tree.usbDevice("usb1/1-1", "0403", "6001", "FT232R USB UART", "FTDI");
    tree.tty("ttyUSB0", tree.device("usb1/1-1/1-1:1.0/ttyUSB0", "usb-serial", "ftdi_sio"));
    // Bytes a device gave of itself are shown up to their first line end, control bytes as '?'.
    tree.usbDevice("usb1/1-2", "2341", "0043", std::string("Uno\x01R3\nsecond line"), "Arduino");
    tree.tty("ttyACM0", tree.device("usb1/1-2/1-2:1.0", "usb", "cdc_acm"));
    tree.device("pnp0/00:01", "pnp", "serial");
    tree.device("pnp0/00:01/00:01:0", "serial-base", "ctrl");
    const fs::path uart =
        tree.tty("ttyS0", tree.device("pnp0/00:01/00:01:0/00:01:0.0", "serial-base", "port"));
    writeText((uart / "type").string(), "4\n");
    writeText((uart / "console").string(), "Y\n");
    tree.device("platform/serial8250", "platform", "serial8250");
    const fs::path none =
        tree.tty("ttyS1", tree.device("platform/serial8250/serial8250:0.1", "serial-base", "port"));
    writeText((none / "type").string(), "0\n");
    tree.tty("tty0", {});

    const std::vector<SystemPort> ports = sysfsPorts(tree.places());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].device, "/devices-here/ttyACM0");
    EXPECT_EQ(ports[0].description, "Uno?R3, Arduino (USB 2341:0043), pilote cdc_acm");
    EXPECT_EQ(ports[1].device, "/devices-here/ttyS0");
    EXPECT_EQ(ports[1].description, "pilote serial, console du noyau");
    EXPECT_EQ(ports[2].device, "/devices-here/ttyUSB0");
    EXPECT_EQ(ports[2].description, "FT232R USB UART, FTDI (USB 0403:6001), pilote ftdi_sio");
}

TEST(SysfsPorts, NoTtyClassMeansNoPort) {
    SysfsTree tree;
    EXPECT_TRUE(sysfsPorts(tree.places()).empty());
}

}  // namespace
}  // namespace kl720::test
