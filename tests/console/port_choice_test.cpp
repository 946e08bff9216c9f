#include "console/port_choice.h"

#include <gtest/gtest.h>

#include <cerrno>

// The port named on the command line, and the one line that says why it could not be held.

namespace kl720 {
namespace {

TEST(PortChoice, ComNamesAreWindowsNumbersAndEverythingElseIsADevicePath) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"COM1", 1},
        {"com3", 3},
        {"Com12", 12},
        {"COM0", 0},
        {"COM", std::nullopt},
        {"COM1a", std::nullopt},
        {"/dev/ttyUSB0", std::nullopt},
        {"COM99999999999", std::nullopt},
    };
    for (const auto& [name, number] : cases) {
        EXPECT_EQ(comPortNumber(name), number) << name;
    }
}

TEST(PortChoice, EachOpenFailureHasItsReason) {
    const struct {
        PortOpening opening;
        const char* line;
    } cases[] = {
        {{false, OpenFailure::NoSuchPort, ENOENT, "/dev/ttyS2"},
         "port COM3 (/dev/ttyS2): aucun port de ce nom"},
        {{false, OpenFailure::InUse, EWOULDBLOCK, "/dev/ttyS2"},
         "port COM3 (/dev/ttyS2): déjà utilisé par un autre programme"},
        {{false, OpenFailure::NotASerialPort, ENOTTY, "/dev/ttyS2"},
         "port COM3 (/dev/ttyS2): ce n'est pas un port série"},
        {{false, OpenFailure::Other, EIO, "/dev/ttyS2"},
         "port COM3 (/dev/ttyS2): ouverture refusée (Erreur E/S 5)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portFailureLine("COM3", c.opening), c.line);
    }
}

TEST(PortChoice, ARefusedAccessOnLinuxNamesTheDialoutGroup) {
    const std::string line =
        portFailureLine("/dev/ttyUSB0", {false, OpenFailure::AccessDenied, EACCES, "/dev/ttyUSB0"});
    EXPECT_EQ(line.rfind("port /dev/ttyUSB0: accès refusé", 0), 0u) << line;
#ifdef __linux__
    EXPECT_NE(line.find("groupe dialout"), std::string::npos) << line;
#endif
}

}  // namespace
}  // namespace kl720
