#pragma once

#include "backuptool/image_file_reader.h"

namespace kl720 {

// True when the file holds a whole image (8704 bytes or more; only those are used) and every
// stored group checksum equals the sum of its 16 data bytes. Reads from where the reader stands,
// one byte at a time. Throws StandardError when reading fails.
bool holdsSoundImage(ImageFileReader& image);

}  // namespace kl720
