#include "console/input_checks.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "backuptool/image_check.h"
#include "backuptool/image_file_reader.h"
#include "link/hex_record_reader.h"
#include "link/record_failure_text.h"
#include "settings/settings_files.h"
#include "settings/standard_error.h"

namespace kl720 {

namespace {

std::string addressText(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", static_cast<unsigned>(address));
    return text;
}

// The loaders answer a data frame with the two's complement of its sum; the run compares that
// with the record's checksum, so a wrong checksum would fail only after the erase.
bool checksumMatches(const RecordFrame& frame) {
    std::uint8_t sum = frame.expectedReply;
    for (std::size_t i = 0; i < frame.sendCount; ++i) {
        sum = static_cast<std::uint8_t>(sum + frame.frameBytes[i]);
    }
    return sum == 0;
}

std::optional<std::string> firstRecordProblem(const std::string& path) {
    HexRecordReader reader([](std::uint32_t) {}, [] {});
    reader.start(path);
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        if (outcome == RecordOutcome::StartAddress) {
            reader.skipToNextRecord();
            continue;
        }
        if (outcome != RecordOutcome::Record) {
            return std::string(recordFailureText(outcome));
        }
        if (frame.recordType == kDataRecord && !checksumMatches(frame)) {
            return std::string("Checksum incorrecte à l'adresse ")
                .append(addressText(reader.loadAddress()));
        }
        reader.skipToNextRecord();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> checkHexFile(const std::string& role, const std::string& path) {
    try {
        if (const auto problem = firstRecordProblem(path)) {
            return role + " " + path + ": " + *problem;
        }
    } catch (const StandardError& failure) {
        return role + " " + path + ": " + failure.text();
    }
    return std::nullopt;
}

std::optional<std::string> checkImageToRestore(const std::string& path) {
    try {
        ImageFileReader image(path);
        if (!holdsSoundImage(image)) {
            return "Défaut de données du fichier de sauvegarde: Fichier de sauvegarde incomplet "
                   "ou altéré (" +
                   path + ")";
        }
    } catch (const StandardError& failure) {
        return "image " + path + ": " + failure.text();
    }
    return std::nullopt;
}

std::optional<std::string> checkImageToWrite(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path image(path);
    const fs::path folder = image.has_parent_path() ? image.parent_path() : fs::path(".");
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus)) {
        return "image " + path + ": " + fileFailure(ENOENT).text();
    }
    if (!fs::is_directory(folderStatus)) {
        return "image " + path + ": " + fileFailure(ENOTDIR).text();
    }
    const fs::file_status imageStatus = fs::status(image, error);
    if (fs::is_directory(imageStatus)) {
        return "image " + path + ": " + fileFailure(EISDIR).text();
    }
    if (fs::exists(imageStatus) && markedReadOnly(path)) {
        return "image " + path + ": " + fileFailure(EACCES).text();
    }
    return std::nullopt;
}

}  // namespace kl720
