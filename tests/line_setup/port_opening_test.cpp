/*
 * Checks the two ways a failed opening is told: portFailureLine turns a PortOpening into one line
 * with the port, the device and the reason, while openPortOrNotify shows the same fixed notice for
 * the reasons tried. The line is built from plain values; only the notice needs a port and boxes.
 */
#include "line_setup/port_opening.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "doubles/recording_boxes.h"
#include "tests/support/scripted_port.h"

// The one line that says why a port could not be held, for a terminal beside the notice.

namespace kl720 {
namespace {

TEST(PortFailureLine, EachOpenFailureHasItsReason) {
    // The first four reasons are told by the OpenFailure alone. With Other, the system error
    // number supplies the text in brackets, so two cases share that reason and differ in EIO and
    // ELOOP.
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
        {{false, OpenFailure::Other, ELOOP, "./COM3"},
         "port COM3 (./COM3): ouverture refusée (liens symboliques en boucle)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(portFailureLine("COM3", c.opening), c.line);
    }
}

TEST(PortFailureLine, ARefusedAccessOnLinuxNamesTheDialoutGroup) {
    const std::string line =
        portFailureLine("/dev/ttyUSB0", {false, OpenFailure::AccessDenied, EACCES, "/dev/ttyUSB0"});
    // rfind with position 0 can match only at the start, so this tests the beginning and leaves
    // the advice that follows free.
    EXPECT_EQ(line.rfind("port /dev/ttyUSB0: accès refusé", 0), 0u) << line;
#ifdef __linux__
    EXPECT_NE(line.find("groupe dialout"), std::string::npos) << line;
#endif
}

TEST(PortFailureLine, TheNoticeIsTheSameWhateverTheReason) {
    test::FakeTick clock;
    test::ScriptedPort port(clock);
    test::RecordingBoxes boxes;
    for (const OpenFailure reason :
         {OpenFailure::NoSuchPort, OpenFailure::AccessDenied, OpenFailure::InUse}) {
        // Emptied for each reason, since exactly one notice is expected per refused opening.
        boxes.shown.clear();
        port.refuseNextOpen = reason;
        EXPECT_FALSE(openPortOrNotify(port, 2, boxes).held);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "CreateFile failed!");
        EXPECT_EQ(boxes.shown[0].caption, "ERROR");
    }
}

}  // namespace
}  // namespace kl720
