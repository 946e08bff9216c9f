#pragma once

#include <sys/stat.h>

#include "port_survey/port_advice.h"

namespace kl720 {

// The account, the device's owner and group, and whether the group database makes the account a
// member of that group (Linux). A name the databases do not give is shown as its number.
AccessFacts accessFacts(const struct stat& device);

}  // namespace kl720
