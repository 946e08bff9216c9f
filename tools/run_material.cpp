/*
 * Builds in memory everything a run works on and converts between instrument data and backup
 * images. makeRunMaterial has the sample files written to a temporary folder, optionally replaces
 * the application by a shortened one, and reads each file back both as text and as frames through
 * framesOf. The two images come from the instrument's data, scrambled by reshuffled and given
 * checksums by imageOf. dataOfImage is the inverse of imageOf for whole groups.
 */
#include "tools/run_material.h"

#include <map>
#include <stdexcept>

#include "doubles/temp_folder.h"
#include "flashloader/sector_map.h"
#include "link/hex_record_reader.h"
#include "simulator/memory/sample_files.h"

namespace kl720::tools {

namespace {

// Bytes kept of each sector in the short application: two records of 16.
constexpr unsigned kBytesPerSector = 32;
// The full application's last record stays, so the write still ends where the full one ends.
constexpr std::size_t kLastBytesKept = 16;

// The map runs in ascending address order, so the bytes kept are the lowest 32 present in each
// sector. Addresses outside the sectors share one count under -1.
std::map<std::uint32_t, std::uint8_t> shortened(
    const std::map<std::uint32_t, std::uint8_t>& content) {
    std::map<std::uint32_t, std::uint8_t> kept;
    std::map<int, unsigned> keptInSector;
    for (const auto& [address, byte] : content) {
        const int sector = sectorOf(address).value_or(-1);
        if (keptInSector[sector]++ < kBytesPerSector) {
            kept[address] = byte;
        }
    }
    // Walks back from the end and stops early when there are fewer than 16 bytes. A byte already
    // kept is simply stored again.
    auto last = content.end();
    for (std::size_t i = 0; i < kLastBytesKept && last != content.begin(); ++i) {
        --last;
        kept[last->first] = last->second;
    }
    return kept;
}

// The flash before a run: a pattern without a single FFh, so that an erase shows wherever it
// happened.
Bytes untouchedFlash() {
    // The XOR changes only the low six bits of 5Ah, so the values stay within 40h to 7Fh.
    Bytes flash(kFlashBytes);
    for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
        flash[address] = static_cast<std::uint8_t>(0x5A ^ (address & 0x3F));
    }
    return flash;
}

// Reverses the data and mixes in the mask and the group number. Two masks give results that differ
// in every byte: 3Ch and A5h are always 99h apart under XOR.
Bytes reshuffled(const Bytes& data, std::uint8_t mask) {
    Bytes other(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        other[i] = static_cast<std::uint8_t>(data[data.size() - 1 - i] ^ mask ^ (i >> 4));
    }
    return other;
}

}  // namespace

std::vector<FileFrame> framesOf(const std::string& path) {
    FileSnapshot file(path, kHexFileExtent);
    HexRecordReader reader([](std::uint32_t) {}, [] {});
    reader.start(file);
    std::vector<FileFrame> frames;
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        if (outcome == RecordOutcome::Record) {
            // Only the first `sendCount` bytes of the frame buffer are copied.
            frames.push_back(
                {Bytes(frame.frameBytes.begin(), frame.frameBytes.begin() + frame.sendCount),
                 frame.recordType, frame.expectedReply, reader.loadAddress()});
        } else if (outcome != RecordOutcome::StartAddress) {
            reader.finish();
            throw std::runtime_error("the generated file " + path + " does not read back");
        }
        reader.skipToNextRecord();
    }
    reader.finish();
    return frames;
}

RunMaterial makeRunMaterial(bool shortApplication) {
    const test::TempFolder folder;
    sim::writeSampleFiles(folder.path());
    const std::string application = folder.file("KL760.h86");
    if (shortApplication) {
        // Must come before the application is read below, so that its text and its frames describe
        // the same file.
        sim::writeHexFile(application, shortened(sim::sampleApplicationContent()));
    }
    RunMaterial material;
    material.flashMonitorText = test::readText(folder.file("bootstra.h86"));
    material.backupMonitorText = test::readText(folder.file("Sauv_720.h86"));
    material.applicationText = test::readText(application);
    material.flashMonitor = framesOf(folder.file("bootstra.h86"));
    material.backupMonitor = framesOf(folder.file("Sauv_720.h86"));
    material.application = framesOf(application);
    material.instrumentData = sim::sampleDataBytes();
    material.untouchedFlash = untouchedFlash();
    material.restoreImage = imageOf(reshuffled(material.instrumentData, 0x3C));
    material.earlierImage = imageOf(reshuffled(material.instrumentData, 0xA5));
    return material;
}

// Sixteen bytes of FFh add up to FF0h, which gives F0h. A group cut off by the end of the data is
// summed as far as it goes.
std::uint8_t groupSum(const Bytes& bytes, std::size_t from) {
    unsigned sum = 0;
    for (std::size_t i = from; i < from + kGroupData && i < bytes.size(); ++i) {
        sum += bytes[i];
    }
    return static_cast<std::uint8_t>(sum & 0xFF);
}

// Data of 8192 bytes makes 512 groups of 17, or 8704 bytes. A last group of fewer than 16 bytes is
// left out.
Bytes imageOf(const Bytes& data) {
    Bytes image;
    image.reserve(kImageSize);
    for (std::size_t from = 0; from + kGroupData <= data.size(); from += kGroupData) {
        image.insert(image.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                     data.begin() + static_cast<std::ptrdiff_t>(from + kGroupData));
        image.push_back(groupSum(data, from));
    }
    return image;
}

// Drops the indexes that leave 16 when divided by 17: 16, 33, 50 and so on.
Bytes dataOfImage(const Bytes& image) {
    Bytes data;
    data.reserve(kDataBytes);
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (i % kGroupSpan != kGroupData) {
            data.push_back(image[i]);
        }
    }
    return data;
}

}  // namespace kl720::tools
