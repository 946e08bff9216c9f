#pragma once

#include <cstdint>
#include <vector>

#include "backuptool/backup_image.h"

namespace kl720::test {

// A backup image of the given 8192 data bytes, each group followed by its checksum.
inline std::vector<std::uint8_t> imageOf(const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> image;
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        image.push_back(data[i]);
        sum = static_cast<std::uint8_t>(sum + data[i]);
        if (i % kGroupDataBytes == kGroupDataBytes - 1) {
            image.push_back(sum);
            sum = 0;
        }
    }
    return image;
}

// 8192 data bytes that differ from group to group and within each group.
inline std::vector<std::uint8_t> patternedData(unsigned seed = 0) {
    std::vector<std::uint8_t> data(kImageDataBytes);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
    }
    return data;
}

}  // namespace kl720::test
