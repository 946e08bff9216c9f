#pragma once

#include <cstdint>
#include <string>

#include "system/working_files.h"

// What the windows remember from one start to the next besides the line: the download type and
// the last file chosen. Throw StandardError.
namespace kl720 {

// Flash terminal: the download type, cut to its low 8 bits.
std::uint8_t readDownloadType(const WorkingFiles& files);
void saveDownloadType(const WorkingFiles& files, std::uint8_t type);

// The application or backup file remembered in Nameh86.txt or Namesave.txt.
std::string readLastFile(const WorkingFiles& files);

}  // namespace kl720
