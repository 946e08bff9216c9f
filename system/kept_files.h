#pragma once

#include <string>
#include <vector>

namespace kl720 {

// A file that a backup image must never replace, and what it is as a refusal names it
// ("le moniteur", "l'application", "le journal").
struct KeptFile {
    std::string role;
    std::string path;
};

// The working folder's files that both programs read or keep: the two monitors, the application
// the flash terminal remembers (its default while none is remembered) and the journal. An image
// written over any of them would leave a program without its monitor, its application or its
// record. Reads Nameh86.txt without creating it.
std::vector<KeptFile> keptWorkingFiles(const std::string& folder);

// The first kept file that `image` leads to, through links or not; none when it is none of them.
const KeptFile* keptFileAt(const std::string& image, const std::vector<KeptFile>& kept);

}  // namespace kl720
