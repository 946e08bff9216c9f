#pragma once

#include <string>

// Who runs a program and on which computer, as the system names them, in UTF-8, for the run
// journal. Each is empty when the system gives none: a name is never made up.
namespace kl720::platform {

// The computer's name: the host name on POSIX, the computer name on Windows.
std::string stationName();

// The account the program runs under: the user name of its real user id on POSIX, the logged-on
// user's name on Windows.
std::string accountName();

}  // namespace kl720::platform
