#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "system/station_names.h"

namespace kl720::platform {

std::string stationName() {
    // HOST_NAME_MAX is 64 on Linux; a name cut short has no ending zero and is left out.
    char name[HOST_NAME_MAX + 2] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[sizeof name - 2] != '\0') {
        return std::string();
    }
    return name;
}

std::string accountName() {
    // getpwuid_r and not getpwuid: the instruments of a bench end their runs on threads of their
    // own, each asking at once.
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(
        suggested > 0 && suggested < 65536 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_name == nullptr) {
        return std::string();
    }
    return found->pw_name;
}

}  // namespace kl720::platform
