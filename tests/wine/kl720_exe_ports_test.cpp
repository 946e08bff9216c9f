#include <gtest/gtest.h>

#include "tests/console/console_bench.h"
#include "tests/console/port_list_rows.h"

// kl720.exe ports under Wine: the ports Windows has, from its device map or its DOS device names.
// scripts/test-windows.sh maps Wine's COM1 and COM6 to the line that the test's simulator links
// as COM1 in its working folder.

namespace kl720::test {
namespace {

class Kl720ExePorts : public ConsoleBench {};

TEST_F(Kl720ExePorts, ListsTheMappedPortsAndHowToRenumberOneBeyondCom4) {
    startInstrument();
    const ConsoleResult result = run({"ports"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    const std::string com1 = portListRow(result.out, "COM1");
    // The columns are as wide as the longest name: the script may map COM12 as well.
    EXPECT_EQ(com1.rfind("COM1 ", 0), 0u) << result.out;
    EXPECT_NE(com1.find(" COM1 "), std::string::npos) << result.out;
    EXPECT_NE(com1.find(" ouvrable "), std::string::npos) << result.out;
    // Nothing to renumber: the windows offer COM1.
    EXPECT_EQ(com1.find("\n    "), std::string::npos) << result.out;
    const std::string beyond = portListRow(result.out, "COM6");
    EXPECT_EQ(beyond.rfind("COM6 ", 0), 0u) << result.out;
    EXPECT_NE(beyond.find(" COM6 "), std::string::npos) << result.out;
    EXPECT_NE(beyond.find(" ouvrable "), std::string::npos) << result.out;
    EXPECT_NE(beyond.find("\n    fenêtres: les fenêtres n'offrent que COM1 à COM4: Gestionnaire de "
                          "périphériques, Ports (COM et LPT), l'adaptateur, Propriétés, Paramètres "
                          "du port, Avancé, Numéro de port COM: un de COM1 à COM4 libre; kl720 "
                          "--port COM6 l'ouvre tel quel\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(lastLine(result.out).rfind("kl720 ports: ", 0), 0u) << result.out;
}

TEST_F(Kl720ExePorts, OnePortInDetailAndOneThatIsNotThere) {
    startInstrument();
    const ConsoleResult one = run({"ports", "--port", "COM1"});
    EXPECT_EQ(one.status, 0) << one.out << one.err;
    EXPECT_NE(one.out.find("port: COM1\npériphérique: COM1\n"), std::string::npos) << one.out;
    EXPECT_NE(one.out.find("\nCOMn des fenêtres: COM1\nétat: ouvrable\n"), std::string::npos)
        << one.out;

    const ConsoleResult absent = run({"ports", "--port", "COM200"});
    EXPECT_EQ(absent.status, 1) << absent.out << absent.err;
    EXPECT_NE(absent.out.find("\nétat: absent\ncause: aucun port COM200 sur cette machine\n"),
              std::string::npos)
        << absent.out;
}

}  // namespace
}  // namespace kl720::test
