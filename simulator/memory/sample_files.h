#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kl720::sim {

// Writes the flash monitor "bootstra.h86", the backup monitor "Sauv_720.h86" and the application
// "KL760.h86" into `folder`, all made up by the project itself.
void writeSampleFiles(const std::string& folder);

// What KL760.h86 holds, address -> byte: data in sectors 0, 1, 2, 3, 4, 5, 6, 9 and 11.
std::map<std::uint32_t, std::uint8_t> sampleApplicationContent();
// What bootstra.h86 and Sauv_720.h86 hold: a few hundred bytes each from 8000h upwards.
std::map<std::uint32_t, std::uint8_t> sampleFlashMonitorContent();
std::map<std::uint32_t, std::uint8_t> sampleBackupMonitorContent();
// The instrument's 8192 data bytes as delivered; the last group holds 01h to 10h.
std::vector<std::uint8_t> sampleDataBytes();
void writeSampleDataFile(const std::string& path);

// Writes `content` as a ".h86" file: data records of at most 16 bytes that never cross a 16-byte
// boundary, an extended segment record (02) whenever the page changes, upper-case digits,
// CR LF line ends, and the end-of-file record ":00000001FF" with its line end.
void writeHexFile(const std::string& path, const std::map<std::uint32_t, std::uint8_t>& content);

}  // namespace kl720::sim
