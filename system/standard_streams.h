#pragma once

// A program started with its standard input, output or error closed (by a service manager, a
// scheduler or a careless script) would see its next file or port take that number: whatever it
// then prints would go down the serial line or into a backup image. Called first in main, this
// opens the null device in every such gap, so that the program's own text goes nowhere instead.
namespace kl720::platform {

void keepStandardStreamsOpen();

}  // namespace kl720::platform
