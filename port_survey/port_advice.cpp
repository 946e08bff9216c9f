/*
 * Builds the French lines that tell a user why a port does not open and what to do about it. Each
 * advice function pairs a cause with a remedy for one kind of failure, working from facts the
 * caller passes in and asking the system nothing. The two remedies about port numbers share one
 * test of the range the windows offer, and an empty string from them means there is nothing to do.
 */
#include "port_survey/port_advice.h"

#include <algorithm>
#include <cerrno>

namespace kl720 {

namespace {

bool offeredByTheWindows(int portNumber) {
    return portNumber >= kWindowsFirstPort && portNumber <= kWindowsLastPort;
}

// The services that take serial adapters on a Debian desktop, and how to stop them.
std::string serviceRemedy(const PortHolder& holder) {
    // The name must match exactly, case included; any other holder gets the general advice to
    // close it, with its pid.
    if (holder.command == "ModemManager") {
        return "sudo systemctl stop ModemManager (pour de bon: sudo systemctl disable --now "
               "ModemManager)";
    }
    if (holder.command == "brltty") {
        return "sudo systemctl stop brltty; sans afficheur braille: sudo apt remove brltty";
    }
    return "fermer " + holder.command + " (pid " + std::to_string(holder.pid) + ")";
}

}  // namespace

std::string portNumbersText(const std::vector<int>& portNumbers) {
    if (portNumbers.empty()) {
        return "aucun";
    }
    std::string text;
    std::size_t first = 0;
    while (first < portNumbers.size()) {
        std::size_t last = first;
        // Extends the run while the next number is exactly one higher, so the list has to come in
        // ascending order. For 1, 2, 3, 7, 8 the first run ends at index 2 and gives "COM1-COM3";
        // the second spans only two numbers and is written out, giving "COM1-COM3, COM7, COM8".
        while (last + 1 < portNumbers.size() && portNumbers[last + 1] == portNumbers[last] + 1) {
            ++last;
        }
        text += (text.empty() ? "COM" : ", COM") + std::to_string(portNumbers[first]);
        if (last - first >= 2) {
            text += "-COM" + std::to_string(portNumbers[last]);
        } else if (last == first + 1) {
            text += ", COM" + std::to_string(portNumbers[last]);
        }
        first = last + 1;
    }
    return text;
}

Advice deniedAdvice(const std::string& device, const AccessFacts& facts) {
    // Tested before membership, because joining the group gains nothing while its mode bits keep
    // it from reading and writing.
    if (!facts.groupMayUse) {
        return {"accès refusé: " + device + " n'est ouvert qu'à " + facts.owner,
                "demander à l'administrateur une règle udev qui le donne au groupe dialout "
                "(GROUP=\"dialout\", MODE=\"0660\")"};
    }
    // The database already lists the account, so another usermod would change nothing; only a new
    // login picks the group up.
    if (facts.inGroup) {
        return {"accès refusé: le compte " + facts.account + " est membre du groupe " +
                    facts.group + " depuis l'ouverture de la session",
                "se déconnecter puis se reconnecter"};
    }
    return {
        "accès refusé: le compte " + facts.account + " n'est pas membre du groupe " + facts.group,
        "sudo usermod -aG " + facts.group + " " + facts.account + ", puis se reconnecter"};
}

Advice heldAdvice(const std::string& device, const std::vector<PortHolder>& holders,
                  bool systemNamesHolders) {
    if (holders.empty()) {
        return {"occupé par un autre programme",
                systemNamesHolders
                    ? "fermer le programme qui le tient (sudo fuser -v " + device + " le nomme)"
                    : "fermer le programme qui le tient (Windows ne dit pas lequel)"};
    }
    std::string names;
    std::string remedy;
    for (const PortHolder& holder : holders) {
        // Causes and remedies are joined in the same order, so the first remedy belongs to the
        // first program named.
        names += (names.empty() ? "" : ", ") + holder.command + " (pid " +
                 std::to_string(holder.pid) + ")";
        remedy += (remedy.empty() ? "" : "; ") + serviceRemedy(holder);
    }
    return {"occupé par " + names, remedy};
}

Advice absentAdvice(const std::string& device, int error) {
    // These two mean that the path itself does not exist. With any other code the name is taken to
    // exist with no hardware behind it, so the advice is to look for the adapter under another
    // name.
    if (error == ENOENT || error == ENOTDIR) {
        return {"aucun périphérique " + device,
                "brancher l'adaptateur, ou refaire le lien COMn vers son nom (ls /dev/ttyUSB* "
                "/dev/ttyACM*)"};
    }
    return {"aucun matériel ne répond derrière " + device,
            "brancher l'adaptateur; un adaptateur USB porte un autre nom (ls /dev/ttyUSB* "
            "/dev/ttyACM*)"};
}

Advice refusedAdvice(const std::string& reason) {
    return {"ouverture refusée (" + reason + ")", ""};
}

std::string linkRemedy(const std::string& device, const std::vector<int>& portNumbers) {
    // One number in range is enough: with 2 and 7 the device is already reachable as COM2 and no
    // advice is given.
    if (std::any_of(portNumbers.begin(), portNumbers.end(), offeredByTheWindows)) {
        return "";
    }
    const std::string link = "ln -sfn " + device + " COM1 dans le dossier de travail";
    if (portNumbers.empty()) {
        return "aucun COMn des fenêtres n'y mène: " + link;
    }
    // The list is not empty here, so front() is valid; it names the first number given, which may
    // be any outside the range.
    return "les fenêtres n'offrent que COM1 à COM4: " + link + "; kl720 --port COM" +
           std::to_string(portNumbers.front()) + " l'ouvre tel quel";
}

std::string renumberRemedy(int portNumber) {
    if (offeredByTheWindows(portNumber)) {
        return "";
    }
    return "les fenêtres n'offrent que COM1 à COM4: Gestionnaire de périphériques, Ports (COM et "
           "LPT), l'adaptateur, Propriétés, Paramètres du port, Avancé, Numéro de port COM: un "
           "de COM1 à COM4 libre; kl720 --port COM" +
           std::to_string(portNumber) + " l'ouvre tel quel";
}

}  // namespace kl720
