// Writes the seeds made from the simulator's own sample files, one folder per fuzz target, into
// the folder given: the three ".h86" files for the record reader and the file check; the two
// monitors with a loader that answers every frame for the monitor loading; the monitor's frames as
// they go on the wire for the simulator's frame decoding; the sample data as a whole image for the
// image check.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "backuptool/backup_image.h"
#include "doubles/test_files.h"
#include "link/hex_record_reader.h"
#include "simulator/memory/sample_files.h"
#include "system/file_snapshot.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes contentOf(const fs::path& path) {
    return kl720::test::readBytes(path.string());
}

void writeSeed(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    fs::create_directories(folder);
    kl720::test::writeBytes((folder / name).string(), bytes);
}

// The frames a ".h86" file makes, in the order the loading sends them.
std::vector<Bytes> framesOf(const fs::path& path) {
    std::vector<Bytes> frames;
    kl720::FileSnapshot file(path.string(), kl720::kHexFileExtent);
    kl720::HexRecordReader reader([](std::uint32_t) {}, [] {});
    reader.start(file);
    kl720::RecordFrame frame;
    while (!reader.atEnd()) {
        const kl720::RecordOutcome outcome = reader.readRecord(frame);
        if (outcome == kl720::RecordOutcome::Record) {
            frames.emplace_back(frame.frameBytes.begin(),
                                frame.frameBytes.begin() + frame.sendCount);
        } else if (outcome != kl720::RecordOutcome::StartAddress) {
            throw std::runtime_error("the sample file " + path.string() + " does not read");
        }
        reader.skipToNextRecord();
    }
    return frames;
}

// The monitor loading's input: the file part's length, the start tick byte, the file, then for
// each frame the instrument's own reply at once (answer byte 40h).
Bytes loadingSeed(const Bytes& file, std::size_t frameCount) {
    Bytes seed = {static_cast<std::uint8_t>(file.size() & 0xFF),
                  static_cast<std::uint8_t>(file.size() >> 8), 0x00};
    seed.insert(seed.end(), file.begin(), file.end());
    for (std::size_t i = 0; i < frameCount; ++i) {
        seed.push_back(0x40);
        seed.push_back(0x00);
    }
    return seed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seed_corpus FOLDER\n";
        return 2;
    }
    try {
        const fs::path out = argv[1];
        const fs::path samples = out / "samples";
        fs::create_directories(samples);
        kl720::sim::writeSampleFiles(samples.string());

        for (const char* name : {"bootstra.h86", "Sauv_720.h86", "KL760.h86"}) {
            for (const char* target : {"hex_record_reader", "hex_file_check"}) {
                writeSeed(out / target, std::string("sample-") + name, contentOf(samples / name));
            }
        }
        for (const char* name : {"bootstra.h86", "Sauv_720.h86"}) {
            const std::vector<Bytes> frames = framesOf(samples / name);
            writeSeed(out / "monitor_streaming", std::string("sample-") + name,
                      loadingSeed(contentOf(samples / name), frames.size()));
            Bytes wire;
            for (const Bytes& frame : frames) {
                wire.insert(wire.end(), frame.begin(), frame.end());
            }
            writeSeed(out / "simulator_frame", std::string("sample-") + name, wire);
        }

        // Shape 0: the file as it is, here the sample data with its group checksums.
        const std::vector<std::uint8_t> data = kl720::sim::sampleDataBytes();
        Bytes image = {0x00};
        for (std::size_t group = 0; group < kl720::kGroupCount; ++group) {
            std::uint8_t sum = 0;
            for (std::size_t i = 0; i < kl720::kGroupDataBytes; ++i) {
                const std::uint8_t byte = data[group * kl720::kGroupDataBytes + i];
                image.push_back(byte);
                sum = static_cast<std::uint8_t>(sum + byte);
            }
            image.push_back(sum);
        }
        writeSeed(out / "backup_image", "sample-data-image", image);
        fs::remove_all(samples);
    } catch (const std::exception& failure) {
        std::cerr << "fuzz_seed_corpus: " << failure.what() << "\n";
        return 1;
    }
    return 0;
}
