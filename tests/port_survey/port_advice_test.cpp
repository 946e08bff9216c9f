/*
 * Feeds literal facts to the advice functions and compares the French texts they return word for
 * word, so a change of wording in the product has to be made here as well. The first two tests
 * cover a port that exists but cannot be used, through refused access or another holder. The third
 * covers port numbers beyond what the windows offer, and the last a device that is missing or
 * dead. The tests share no state and can run in any order.
 */
#include "port_survey/port_advice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>
#include <vector>

namespace kl720::test {
namespace {

// The two flags decide the remedy: true and false advise joining the group, true and true advise
// logging in again, false and false ask for a udev rule. That last remedy proposes dialout
// although the group in its facts is root.
TEST(PortAdvice, ARefusedAccessNamesTheGroupToJoinOrWhyJoiningIsNotEnough) {
    struct Case {
        AccessFacts facts;
        Advice advice;
    };
    // Facts are given by position, and the two flags side by side would swap without a compile
    // error.
    const Case cases[] = {
        {{"tech", "root", "dialout", true, false},
         {"accès refusé: le compte tech n'est pas membre du groupe dialout",
          "sudo usermod -aG dialout tech, puis se reconnecter"}},
        // Added to the group after logging in: the session does not have it yet.
        {{"tech", "root", "uucp", true, true},
         {"accès refusé: le compte tech est membre du groupe uucp depuis l'ouverture de la "
          "session",
          "se déconnecter puis se reconnecter"}},
        // No group may write it: joining one would change nothing.
        {{"tech", "root", "root", false, false},
         {"accès refusé: /dev/ttyUSB0 n'est ouvert qu'à root",
          "demander à l'administrateur une règle udev qui le donne au groupe dialout "
          "(GROUP=\"dialout\", MODE=\"0660\")"}},
    };
    for (const Case& c : cases) {
        const Advice advice = deniedAdvice("/dev/ttyUSB0", c.facts);
        EXPECT_EQ(advice.cause, c.advice.cause);
        EXPECT_EQ(advice.remedy, c.advice.remedy);
    }
}

// Each holder gets its own clause, in list order: the two services a systemctl command, minicom a
// request to close it by pid.
TEST(PortAdvice, AHeldPortNamesItsHoldersAndHowToStopTheServicesThatTakeAdapters) {
    const Advice named = heldAdvice(
        "/dev/ttyUSB0", {{812, "ModemManager"}, {900, "brltty"}, {4242, "minicom"}}, true);
    EXPECT_EQ(named.cause,
              "occupé par ModemManager (pid 812), brltty (pid 900), minicom (pid 4242)");
    EXPECT_EQ(named.remedy,
              "sudo systemctl stop ModemManager (pour de bon: sudo systemctl disable --now "
              "ModemManager); sudo systemctl stop brltty; sans afficheur braille: sudo apt remove "
              "brltty; fermer minicom (pid 4242)");
    // With no holder known, the last argument picks the hint: true gives the fuser command, false
    // the Windows sentence.
    EXPECT_EQ(heldAdvice("/dev/ttyS0", {}, true).remedy,
              "fermer le programme qui le tient (sudo fuser -v /dev/ttyS0 le nomme)");
    EXPECT_EQ(heldAdvice("COM5", {}, false).remedy,
              "fermer le programme qui le tient (Windows ne dit pas lequel)");
}

TEST(PortAdvice, ThePortNumberTheWindowsNeed) {
    // One number from 1 to 4 is enough: 2 qualifies, so the 7 beside it calls for no advice.
    EXPECT_EQ(linkRemedy("/dev/ttyUSB0", {2, 7}), "");
    EXPECT_EQ(linkRemedy("/dev/ttyUSB0", {}),
              "aucun COMn des fenêtres n'y mène: ln -sfn /dev/ttyUSB0 COM1 dans le dossier de "
              "travail");
    EXPECT_EQ(linkRemedy("/dev/ttyUSB0", {7}),
              "les fenêtres n'offrent que COM1 à COM4: ln -sfn /dev/ttyUSB0 COM1 dans le dossier "
              "de travail; kl720 --port COM7 l'ouvre tel quel");
    // 4 is the last number the windows offer and 5 the first beyond it, so these two calls pin the
    // limit.
    EXPECT_EQ(renumberRemedy(4), "");
    EXPECT_EQ(renumberRemedy(5),
              "les fenêtres n'offrent que COM1 à COM4: Gestionnaire de périphériques, Ports (COM "
              "et LPT), l'adaptateur, Propriétés, Paramètres du port, Avancé, Numéro de port COM: "
              "un de COM1 à COM4 libre; kl720 --port COM5 l'ouvre tel quel");
    EXPECT_EQ(portNumbersText({}), "aucun");
    EXPECT_EQ(portNumbersText({1, 12}), "COM1, COM12");
    // Two neighbours stay separate, as 1 and 2 do, while the run 4, 5, 6 is folded into COM4-COM6.
    EXPECT_EQ(portNumbersText({1, 2, 4, 5, 6, 9}), "COM1, COM2, COM4-COM6, COM9");
    std::vector<int> all(190);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(portNumbersText(all), "COM1-COM190");
}

TEST(PortAdvice, AMissingDeviceAndANameWithoutHardware) {
    EXPECT_EQ(absentAdvice("/dev/ttyUSB1", ENOENT).cause, "aucun périphérique /dev/ttyUSB1");
    EXPECT_EQ(absentAdvice("/dev/ttyS3", EIO).cause,
              "aucun matériel ne répond derrière /dev/ttyS3");
}

}  // namespace
}  // namespace kl720::test
