#pragma once

#include <string>
#include <vector>

#include "simulator/instrument/instrument.h"

namespace kl720::sim {

// The files of the instruments as named on the command line, each empty when left to its default.
// With more than one instrument a name holds "{port}", which becomes each instrument's COMn.
struct FileNames {
    std::string flash;
    std::string data;
    std::string trace;
};

// Throws std::invalid_argument, naming the option, when a bench of `instrumentCount` would share
// a file given without "{port}" among all its instruments.
void checkNamedPerPort(const FileNames& given, int instrumentCount);

// The files of the instrument linked as DIR/COM`port`. One instrument keeps the names of a lone
// simulator (DIR/KL720_flash.bin, DIR/KL720_data.bin, and the names as given); on a bench each
// default carries the port (DIR/KL720_flash_COMn.bin) and "{port}" in a name becomes COMn.
FileNames filesOfInstrument(const FileNames& given, const std::string& folder, int port,
                            int instrumentCount);

// Throws std::invalid_argument when two of the instruments' files are one: an instrument would
// overwrite another's flash image or data, or one file would be both of one instrument's. The
// first of `instruments` is linked as COM`firstPort`, the next as the port after it.
void checkNoFileShared(const std::vector<InstrumentConfig>& instruments, int firstPort);

}  // namespace kl720::sim
