#pragma once

#include <string_view>

namespace kl720 {

// True when `bytes` hold a whole image (8704 bytes or more; only those are used) and every stored
// group checksum equals the sum of its 16 data bytes.
bool holdsSoundImage(std::string_view bytes);

}  // namespace kl720
