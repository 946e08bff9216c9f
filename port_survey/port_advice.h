#pragma once

#include <string>
#include <vector>

#include "port_survey/port_record.h"

namespace kl720 {

// Why a port does not open, in one short French line, and what to do about it.
struct Advice {
    std::string cause;
    std::string remedy;
};

// What the system says of a device this account may not open (Linux).
struct AccessFacts {
    std::string account;       // this account's name
    std::string owner;         // the device's owner
    std::string group;         // the device's group
    bool groupMayUse = false;  // the group may read and write the device
    bool inGroup = false;      // the group database counts the account as a member
};

// The windows offer these port numbers in their selector.
inline constexpr int kWindowsFirstPort = 1;
inline constexpr int kWindowsLastPort = 4;

Advice deniedAdvice(const std::string& device, const AccessFacts& facts);

// `holders`: the other processes that have the device open, as far as the system shows them;
// `systemNamesHolders`: whether it could show them all (Linux, its own /proc).
Advice heldAdvice(const std::string& device, const std::vector<PortHolder>& holders,
                  bool systemNamesHolders);

// A device that is not there, or has no hardware behind it (Linux error numbers).
Advice absentAdvice(const std::string& device, int error);

// The system refused for another reason: `reason` is the system's own text.
Advice refusedAdvice(const std::string& reason);

// Which COMn of the windows reach the device on Linux (the working folder's links, then
// /dev/ttyS(n-1)), and how to give it one of COM1 to COM4 when none does; empty when one does.
std::string linkRemedy(const std::string& device, const std::vector<int>& portNumbers);

// On Windows: an adapter outside COM1 to COM4 is renumbered in the Device Manager; empty when
// its number is one the windows offer.
std::string renumberRemedy(int portNumber);

// "COM1, COM3", three or more in a row as their ends ("COM1-COM190, COM200"); "aucun" for none.
std::string portNumbersText(const std::vector<int>& portNumbers);

}  // namespace kl720
