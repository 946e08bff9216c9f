#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "backuptool/image_comparison.h"

namespace kl720 {

// The differing groups as the console lists them, one line each: "0x0010-0x001F: 2 octets
// différents". A list longer than `limit` stops there and counts the rest in one more line.
std::vector<std::string> differingGroupLines(const ImageComparison& comparison, std::size_t limit);

// Every differing byte of one group: "  0x0013: 5A 5B", the address, then the first image's value
// and the second's.
std::vector<std::string> differingByteLines(const GroupDifference& group);

// A damaged group of an image: "0x0010-0x001F: groupe endommagé dans A.sav (somme fausse)".
std::string damagedGroupLine(unsigned group, const std::string& image);

}  // namespace kl720
