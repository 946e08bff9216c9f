#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kl720::tools {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kFlashBytes = 0x100000;
inline constexpr unsigned kDataBytes = 8192;
inline constexpr unsigned kGroupData = 16;
inline constexpr unsigned kGroupSpan = kGroupData + 1;
inline constexpr unsigned kGroups = kDataBytes / kGroupData;
inline constexpr unsigned kImageSize = kGroups * kGroupSpan;

// One frame as the PC sends it, read from a ".h86" file in file order.
struct FileFrame {
    Bytes bytes;
    std::uint8_t type = 0;
    std::uint8_t reply = 0;  // what the instrument answers
    std::uint32_t loadAddress = 0;
};

// The frames a file makes, start-address records left out as the PC leaves them out.
std::vector<FileFrame> framesOf(const std::string& path);

// Everything a run works on besides the line: the three ".h86" files, the instrument's data and
// flash before the run, the image a restore sends and the image an earlier backup left.
struct RunMaterial {
    std::string flashMonitorText;
    std::string backupMonitorText;
    std::string applicationText;
    std::vector<FileFrame> flashMonitor;
    std::vector<FileFrame> backupMonitor;
    std::vector<FileFrame> application;
    Bytes instrumentData;
    Bytes untouchedFlash;
    Bytes restoreImage;
    Bytes earlierImage;
};

// `shortApplication`: a few records of each sector the generated application fills, with every
// page change of the full file kept, so that a whole run takes seconds instead of a minute.
RunMaterial makeRunMaterial(bool shortApplication);

// The image a backup of `data` makes: each group of 16 bytes followed by the low 8 bits of their
// sum.
Bytes imageOf(const Bytes& data);
// The 16 data bytes of each group, without the checksums.
Bytes dataOfImage(const Bytes& image);
std::uint8_t groupSum(const Bytes& bytes, std::size_t from);

}  // namespace kl720::tools
