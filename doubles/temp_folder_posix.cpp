/*
 * Claims a new folder on construction and deletes it on destruction.
 */
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "doubles/temp_folder.h"

namespace kl720::test {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kl720-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    // mkdtemp has replaced the X's in place, so `pattern` now holds the real name.
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace kl720::test
