// write_full_flash_application FILE: the application that fills the whole 1 MiB flash, as the
// flash run benchmark writes it, for runs timed by hand (under /usr/bin/time, or of the Windows
// build under Wine) against the simulator.
#include <cstdio>
#include <exception>

#include "benchmarks/large_application.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_full_flash_application FILE\n");
        return 2;
    }
    try {
        kl720::bench::writeFullFlashApplication(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "write_full_flash_application: %s\n", error.what());
        return 1;
    }
    return 0;
}
