/*
 * Probes pseudo-terminals that another process keeps open, and checks whether each is classed as
 * held, opening, absent or refused. Two tests go on to turn the device path into a device number
 * and look it up in an index built from /proc, which must give back the holding process. The
 * others vary what stands in the way: a lock, unusual line settings, a missing name, a plain file.
 */
#include "port_survey/port_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "doubles/temp_folder.h"
#include "port_survey/port_holders.h"
#include "tests/support/held_terminal.h"

// The test opening over pseudo-terminals, and the holders read from the real /proc.

namespace kl720::test {
namespace {

// Uses st_rdev, the number of the terminal the node stands for; st_dev would be that of the
// filesystem holding the node. EXPECT is used because ASSERT cannot return from a function with a
// result.
dev_t deviceNumber(const std::string& path) {
    struct stat node {};
    EXPECT_EQ(::stat(path.c_str(), &node), 0) << path;
    return node.st_rdev;
}

// Pid and command must match in the same entry; further holders in the list do no harm.
bool names(const std::vector<PortHolder>& holders, pid_t pid, const std::string& command) {
    for (const PortHolder& holder : holders) {
        if (holder.pid == pid && holder.command == command) {
            return true;
        }
    }
    return false;
}

TEST(PortProbe, APortInExclusiveModeIsHeldAndItsHolderNamed) {
    HeldTerminal terminal(true);
    const ProbeResult probe = probePort(terminal.device());
    EXPECT_EQ(probe.state, PortState::Held);
    EXPECT_EQ(probe.error, EBUSY);
    const HolderIndex index = indexHolders("/proc", ::getpid());
    EXPECT_TRUE(
        names(index.holdersOf(deviceNumber(terminal.device())), terminal.holder(), "sleep"));
}

// A successful opening does not prove the port unused, so the holders have to be looked up
// whatever the probe says.
TEST(PortProbe, APortOpenElsewhereWithoutExclusionOpensAndItsHolderIsStillNamed) {
    HeldTerminal terminal(false);
    EXPECT_EQ(probePort(terminal.device()).state, PortState::Opens);
    const HolderIndex index = indexHolders("/proc", ::getpid());
    EXPECT_TRUE(
        names(index.holdersOf(deviceNumber(terminal.device())), terminal.holder(), "sleep"));
}

// What the KL720 programs take while they hold a port, besides exclusive mode.
TEST(PortProbe, APortUnderTheProgramsLockIsHeld) {
    HeldTerminal terminal(false);
    // A flock belongs to the opening, not to the process, so the lock taken here also keeps out
    // the probe's own opening in this same program.
    const int fd = ::open(terminal.device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(probePort(terminal.device()).state, PortState::Held);
    ::close(fd);
    // Closing the descriptor dropped the lock while the other process still has the terminal, so
    // the earlier Held came from the lock alone.
    EXPECT_EQ(probePort(terminal.device()).state, PortState::Opens);
}

// The test opening leaves the line as it found it: the speed, the framing, HUPCL, the flags.
TEST(PortProbe, TheTestOpeningChangesNoLineSetting) {
    HeldTerminal terminal(false);
    const int fd = ::open(terminal.device().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios settings{};
    ASSERT_EQ(::tcgetattr(fd, &settings), 0);
    ::cfsetspeed(&settings, B9600);
    // Settings far from a raw 8-bit line, so that a probe which configured the port would leave a
    // visible difference.
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | CS7 | PARENB | HUPCL;
    settings.c_lflag |= ICANON | ECHO;
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &settings), 0);
    termios before{};
    // The baseline is read back because tcsetattr reports success even if the driver kept just
    // part of the request.
    ASSERT_EQ(::tcgetattr(fd, &before), 0);

    EXPECT_EQ(probePort(terminal.device()).state, PortState::Opens);
    termios after{};
    ASSERT_EQ(::tcgetattr(fd, &after), 0);
    ::close(fd);
    // Both structures start zeroed, so padding that tcgetattr leaves unwritten cannot make the
    // comparison fail.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(PortProbe, ANameWithNothingThereIsAbsentAndAFileIsNoSerialLine) {
    TempFolder folder;
    const ProbeResult missing = probePort(folder.file("ttyUSB9"));
    EXPECT_EQ(missing.state, PortState::Absent);
    EXPECT_EQ(missing.error, ENOENT);
    writeText(folder.file("COM1"), "not a port");
    const ProbeResult file = probePort(folder.file("COM1"));
    EXPECT_EQ(file.state, PortState::Refused);
    // ENOTTY is the system's answer when a terminal call meets something else, which sets a plain
    // file apart from a missing name.
    EXPECT_EQ(file.error, ENOTTY);
}

}  // namespace
}  // namespace kl720::test
