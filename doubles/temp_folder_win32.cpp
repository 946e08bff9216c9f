#include <windows.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "doubles/temp_folder.h"

// The test folders on Windows, which has no mkdtemp: a new name under the user's temporary
// folder, taken only when the folder did not exist before.

namespace kl720::test {

namespace {

constexpr int kNamesTried = 1000;

}  // namespace

TempFolder::TempFolder() {
    namespace fs = std::filesystem;
    const fs::path base = fs::temp_directory_path();
    const unsigned long process = ::GetCurrentProcessId();
    static unsigned long made = 0;
    for (int tries = 0; tries < kNamesTried; ++tries) {
        const fs::path candidate =
            base / ("kl720-" + std::to_string(process) + "-" + std::to_string(++made));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made under " + base.string());
}

TempFolder::~TempFolder() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Windows refuses to remove a read-only file; a test may have left one.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
        ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(path_, ignored);
}

}  // namespace kl720::test
