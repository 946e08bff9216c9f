#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "port_survey/port_record.h"

namespace kl720 {

// The processes that have character devices open, by device number, from /proc/*/fd (Linux).
struct HolderIndex {
    std::multimap<dev_t, PortHolder> byDevice;
    // False when some process's descriptors could not be read (another account's, without
    // root): a device may then have holders that the index does not name.
    bool complete = true;

    std::vector<PortHolder> holdersOf(dev_t device) const;
};

// Reads `procRoot` once, leaving out the process `self`. Bounded: so many processes, so many
// descriptors each; a process that ends while it is read, or whose descriptors cannot be read,
// is passed over.
HolderIndex indexHolders(const std::string& procRoot, pid_t self);

}  // namespace kl720
