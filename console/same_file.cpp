/*
 * Compares two names by the file they reach on disk, then, failing that, by resolved absolute
 * path.
 */
#include "console/same_file.h"

#include <filesystem>

#include "system/file_platform.h"

namespace kl720 {

bool sameFile(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    const fs::path first = platform::systemPath(a);
    const fs::path second = platform::systemPath(b);
    std::error_code error;
    if (fs::equivalent(first, second, error)) {
        return true;
    }
    // Parts of the path that do not exist are kept, so a file not created yet can still be
    // compared.
    const fs::path firstPlace = fs::weakly_canonical(fs::absolute(first, error), error);
    const fs::path secondPlace = fs::weakly_canonical(fs::absolute(second, error), error);
    return !error && firstPlace == secondPlace;
}

}  // namespace kl720
