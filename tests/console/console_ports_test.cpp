/*
 * Places COMn links in the working folder and checks what `kl720 ports` says of the devices behind
 * them: state, cause and remedy. The links lead to simulated instruments, to terminals set up by
 * HeldTerminal or to a path that does not exist. Both views are covered: the list of all ports,
 * and the lines for one port given with --port, which ends with status 1 when that port is held or
 * absent.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/console/console_bench.h"
#include "tests/console/port_list_rows.h"
#include "tests/support/held_terminal.h"

// `kl720 ports` end to end: two simulated instruments on COM1 and COM2, a device this account may
// not open, a port another process holds, a link that leads nowhere.

namespace kl720::test {
namespace {

namespace fs = std::filesystem;

class ConsolePorts : public ConsoleBench {
  public:
    void startSecondInstrument() {
        sim::InstrumentConfig second = config;
        // The second instrument gets files of its own, so the two never share one. Its flash
        // starts as a copy of the first one's, so flashImage must be readable by now.
        second.flashImagePath = folder.file("flash2.bin");
        second.dataPath = folder.file("data2.bin");
        writeBytes(second.flashImagePath, readBytes(flashImage));
        other = std::make_unique<sim::Instrument>(second);
        other->linkAsPort(folder.path(), 2);
        other->start();
    }
    void link(int portNumber, const std::string& device) {
        // Throws if COMn already exists, so callers take numbers not yet in use; COM1 is taken
        // once startInstrument() has run. The target is not checked, which lets a test make a link
        // that leads nowhere.
        fs::create_symlink(device, folder.file("COM" + std::to_string(portNumber)));
    }

    // Null until startSecondInstrument() is called. As a member of the derived class it is
    // destroyed before the bench's own members.
    std::unique_ptr<sim::Instrument> other;
};

// Root opens whatever it likes: as root the listing runs as nobody (setpriv), which is no member
// of dialout; otherwise the device is closed to its own owner.
TEST_F(ConsolePorts, ListsTheInstrumentsAndTellsWhyADeviceDoesNotOpenForThisAccount) {
    startInstrument();
    startSecondInstrument();
    HeldTerminal denied(false);
    link(3, denied.device());
    const bool root = ::geteuid() == 0;
    std::vector<std::string> launcher;
    if (root) {
        ASSERT_EQ(::chown(denied.device().c_str(), 0, 20), 0);  // group dialout (20 on Debian)
        ASSERT_EQ(::chmod(denied.device().c_str(), 0660), 0);
        // The instruments must stay openable for nobody, or their rows would read "accès refusé"
        // too.
        for (const std::string& device : {instrument->devicePath(), other->devicePath()}) {
            ASSERT_EQ(::chmod(device.c_str(), 0666), 0);
        }
        // Lets nobody enter the folder and find the COMn links in it.
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        // --clear-groups drops the supplementary groups, which a change of user and group ids
        // alone would keep.
        launcher = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    } else {
        ASSERT_EQ(::chmod(denied.device().c_str(), 0), 0);
    }
    // The child is built here instead of through run() in order to pass the launcher, which stays
    // empty when not root.
    ConsoleChild child(folder.path(), {"ports"}, ConsoleChild::Input::Pipes, launcher);
    child.type("");
    const ConsoleResult result = child.finish();

    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    const std::string first = portListRow(result.out, instrument->devicePath());
    EXPECT_NE(first.find(" COM1 "), std::string::npos) << result.out;
    EXPECT_NE(first.find(" ouvrable "), std::string::npos) << result.out;
    EXPECT_NE(first.find(" pseudo-terminal\n"), std::string::npos) << result.out;
    const std::string second = portListRow(result.out, other->devicePath());
    EXPECT_NE(second.find(" COM2 "), std::string::npos) << result.out;
    EXPECT_NE(second.find(" ouvrable "), std::string::npos) << result.out;
    const std::string third = portListRow(result.out, denied.device());
    EXPECT_NE(third.find(" COM3 "), std::string::npos) << result.out;
    EXPECT_NE(third.find(" accès refusé "), std::string::npos) << result.out;
    // The cause depends on the mode set above. With 0660 and group dialout, joining the group is
    // the remedy; with mode 0 no membership would help, so the message tells whom the device is
    // open to.
    if (root) {
        EXPECT_NE(third.find("\n    cause: accès refusé: le compte nobody n'est pas membre du "
                             "groupe dialout\n    remède: sudo usermod -aG dialout nobody, puis "
                             "se reconnecter\n"),
                  std::string::npos)
            << result.out;
    } else {
        EXPECT_NE(
            third.find("\n    cause: accès refusé: " + denied.device() + " n'est ouvert qu'à "),
            std::string::npos)
            << result.out;
    }
    EXPECT_EQ(lastLine(result.out).rfind("kl720 ports: ", 0), 0u) << result.out;
    EXPECT_NE(lastLine(result.out).find(" ports, "), std::string::npos) << result.out;
}

TEST_F(ConsolePorts, NamesTheProcessThatHoldsAPort) {
    HeldTerminal held(true);
    link(4, held.device());
    const std::string holder = "sleep (pid " + std::to_string(held.holder()) + ")";

    const ConsoleResult one = run({"ports", "--port", "COM4"});
    EXPECT_EQ(one.status, 1);
    // Compared whole, so the order of the lines counts as well as their text. The list below must
    // give the same cause, indented under the port's row.
    EXPECT_EQ(one.out, "port: COM4\npériphérique: " + held.device() +
                           "\ndescription: pseudo-terminal\nCOMn des fenêtres: COM4\nlien: " +
                           folder.file("COM4") + "\nétat: occupé\ncause: occupé par " + holder +
                           "\nremède: fermer " + holder + "\n");
    EXPECT_EQ(one.err, "");

    const ConsoleResult all = run({"ports"});
    const std::string row = portListRow(all.out, held.device());
    EXPECT_NE(row.find(" COM4 "), std::string::npos) << all.out;
    EXPECT_NE(row.find(" occupé "), std::string::npos) << all.out;
    EXPECT_NE(row.find("\n    cause: occupé par " + holder + "\n"), std::string::npos) << all.out;
}

TEST_F(ConsolePorts, ALinkThatLeadsNowhereAndANumberOutsideTheRange) {
    link(5, folder.file("ttyUSB7"));
    // The name is accepted in lower case. An absent device is described on standard output, while
    // a number out of range, as COM256 below, gives only a line on standard error.
    const ConsoleResult absent = run({"ports", "--port", "com5"});
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.out.find("\nétat: absent\ncause: aucun périphérique " +
                              folder.file("ttyUSB7") + "\n"),
              std::string::npos)
        << absent.out;

    const ConsoleResult outside = run({"ports", "--port", "COM256"});
    EXPECT_EQ(outside.status, 1);
    EXPECT_EQ(outside.out, "");
    EXPECT_EQ(outside.err, "kl720 ports: port COM256: aucun port de ce nom (COM1 à COM255)\n");
}

// A folder may hold any number of COMn links to one device: the list keeps its width, and the
// port's own lines name them all, each run of numbers by its ends.
TEST_F(ConsolePorts, ADeviceBehindManyLinksKeepsTheListNarrow) {
    startInstrument();
    // The step of 2 at 100 skips COM101. With the instrument's own COM1 this leaves two runs, 1 to
    // 100 and 102 to 190.
    for (int n = 2; n <= 190; n += n == 100 ? 2 : 1) {
        link(n, instrument->devicePath());
    }
    const ConsoleResult all = run({"ports"});
    const std::string row = portListRow(all.out, instrument->devicePath());
    ASSERT_NE(row, "") << all.out;
    const std::string firstLine = row.substr(0, row.find('\n'));
    EXPECT_LE(firstLine.size(), instrument->devicePath().size() + 80) << firstLine;
    // The full text, "COM1-COM100, COM102-COM190", has 26 characters; the list keeps 23 and an
    // ellipsis. The port's own lines below give it uncut.
    EXPECT_NE(firstLine.find(" COM1-COM100, COM102-COM… "), std::string::npos) << firstLine;

    const ConsoleResult one = run({"ports", "--port", "COM1"});
    EXPECT_NE(one.out.find("\nCOMn des fenêtres: COM1-COM100, COM102-COM190\n"), std::string::npos)
        << one.out;
}

}  // namespace
}  // namespace kl720::test
