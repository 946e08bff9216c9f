#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "flashloader/sector_map.h"
#include "tests/console/console_bench.h"

// `kl720 flash` of each download type end to end, as a script runs it: the simulator on COM1 at
// 115200 bit/s, the flash image compared byte for byte. One table and one check for kl720 on
// Linux and kl720.exe under Wine.

namespace kl720::test {

using Content = std::map<std::uint32_t, std::uint8_t>;

// A short application with data in sectors 0, 1, 2, 3, 6, 9, 11 and 18, so that every download
// type leaves some of it out and keeps some in, over five pages.
inline Content shortApplication() {
    Content content;
    for (const std::uint32_t start :
         {0x00100u, 0x04000u, 0x06010u, 0x08000u, 0x30000u, 0x60000u, 0x80010u, 0xF0000u}) {
        for (std::uint32_t i = 0; i < 40; ++i) {
            content[start + i] = static_cast<std::uint8_t>((start >> 12) + i * 3);
        }
    }
    return content;
}

// The flash after a run that erased `erased` and wrote the content falling into them.
inline Bytes flashAfterErasing(const std::set<int>& erased, const Content& content) {
    Bytes flash(kFlashBytes);
    for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
        flash[address] = erased.count(*sectorOf(address)) ? 0xFF : untouchedByte(address);
    }
    for (const auto& [address, byte] : content) {
        if (erased.count(*sectorOf(address))) {
            flash[address] = byte;
        }
    }
    return flash;
}

struct FlashTypeCase {
    const char* name;
    std::vector<std::string> options;
    std::set<int> sectors;  // what the window's boxes would hold: erased, then written
};

inline void PrintTo(const FlashTypeCase& c, std::ostream* os) {
    *os << c.name;
}

inline std::vector<FlashTypeCase> consoleFlashCases() {
    return {FlashTypeCase{"ClientSav", {"--type", "client-sav"}, {0, 3, 4, 5, 6, 7, 8}},
            FlashTypeCase{"SpecialDescriptorsAndSector11",
                          {"--type", "special", "--erase-descriptors", "--sector", "11"},
                          {0, 1, 3, 4, 5, 6, 7, 8, 11}},
            FlashTypeCase{"Fabrication",
                          {"--type", "fabrication"},
                          {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}}};
}

// Flashes the short application with case `c`'s options on `bench` and checks what a script
// sees, what the instrument's flash holds and that the settings files are left as they were.
inline void expectFlashOfType(ConsoleBench& bench, const FlashTypeCase& c) {
    const Content content = shortApplication();
    sim::writeHexFile(bench.folder.file("short.h86"), content);
    bench.startInstrument();
    std::vector<std::string> arguments{"flash"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("short.h86");

    const ConsoleResult result = bench.run(arguments);

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(lastLine(result.out).rfind("kl720 flash: réussi en ", 0), 0u) << result.out;
    for (const char* status : {"\n Phase 3: envoi du fichier \n", "\n Opération terminée \n",
                               "\n Contrôle de protection \n", "\n Effacement en cours \n",
                               "\n Ecriture en cours \n", "\n Ecriture terminée \n"}) {
        EXPECT_NE(result.out.find(status), std::string::npos) << status << result.out;
    }
    for (int n = 0; n < kSectorCount; ++n) {
        const std::string erased = "\nSecteur " + std::to_string(n) + ": effacé \n";
        EXPECT_EQ(result.out.find(erased) != std::string::npos, c.sectors.count(n) == 1) << n;
    }
    // Without a terminal: plain lines only.
    EXPECT_EQ(result.out.find_first_of("\r\x1b"), std::string::npos);

    ASSERT_TRUE(bench.instrument->waitForPhase(sim::Instrument::Phase::Finished, 2000));
    bench.instrument->stop();
    EXPECT_TRUE(readBytes(bench.flashImage) == flashAfterErasing(c.sectors, content));
    EXPECT_EQ(bench.instrument->violations(), std::vector<std::string>{});
    // The settings are read, never written.
    EXPECT_EQ(readBytes(bench.folder.file("Vits_com.txt")), (Bytes{'1', '1', '5', '2', '0', '0'}));
    EXPECT_FALSE(std::filesystem::exists(bench.folder.file("type_logiciel.txt")));
    EXPECT_FALSE(std::filesystem::exists(bench.folder.file("Port_com.txt")));
}

}  // namespace kl720::test
