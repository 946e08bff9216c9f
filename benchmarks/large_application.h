#pragma once

#include <string>

namespace kl720::bench {

// Writes an application that fills the whole 1 MiB flash as a ".h86" file: sixteen 64 KiB
// pages, 65,536 data records of 16 bytes each, made up by the project like the sample files.
void writeFullFlashApplication(const std::string& path);

}  // namespace kl720::bench
