#include "console/offline/application_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "backuptool/backup_image.h"
#include "console/checks/input_checks.h"
#include "console/process/exit_status.h"
#include "flashloader/sector_map.h"
#include "link/hex_record_reader.h"
#include "link/hex_record_scanner.h"
#include "link/record_failure_text.h"
#include "system/file_platform.h"
#include "system/file_snapshot.h"
#include "system/paths.h"
#include "system/settings_files.h"
#include "system/standard_error.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

constexpr std::uint32_t kFlashEnd = kSectors.back().end;

// What the file holds, counted as the flash's write reads it: each data record goes by the
// sector of its load address, as the flash decides by that address alone whether to send it.
struct ApplicationContent {
    std::uint64_t records = 0;    // every record, the start-address and end-of-file ones included
    std::uint64_t dataBytes = 0;  // of the data records (00) only
    std::uint32_t lowest = 0;     // of a data byte; meaningful once dataBytes is not 0
    std::uint32_t highest = 0;
    std::array<std::uint64_t, kSectorCount> sectorBytes{};
    std::uint64_t beyondFlash = 0;  // data at and above 100000h, in no sector
};

void addData(ApplicationContent& content, std::uint32_t loadAddress, unsigned count) {
    if (count == 0) {
        return;
    }
    const std::uint32_t last = loadAddress + count - 1;
    content.lowest = content.dataBytes == 0 ? loadAddress : std::min(content.lowest, loadAddress);
    content.highest = content.dataBytes == 0 ? last : std::max(content.highest, last);
    content.dataBytes += count;
    if (const std::optional<int> sector = sectorOf(loadAddress)) {
        content.sectorBytes[static_cast<std::size_t>(*sector)] += count;
    } else {
        content.beyondFlash += count;
    }
}

// Reads the bytes the whole-file check passed with the flash's own reader; a fault here is reported
// as the flash would report it.
std::optional<RecordOutcome> readContent(FileSnapshot& file, ApplicationContent& content) {
    HexRecordReader reader([](std::uint32_t) {}, {});
    reader.start(file);
    RecordFrame frame;
    while (!reader.atEnd()) {
        const RecordOutcome outcome = reader.readRecord(frame);
        if (outcome != RecordOutcome::Record && outcome != RecordOutcome::StartAddress) {
            return outcome;
        }
        ++content.records;
        if (outcome == RecordOutcome::Record && frame.recordType == kDataRecord) {
            addData(content, reader.loadAddress(), frame.frameBytes[1]);  // the data record's count
        }
        reader.skipToNextRecord();
    }
    return std::nullopt;
}

std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", static_cast<unsigned>(address));
    return text;
}

// The window's caption of the sector without its colon.
std::string sectorCaption(int sector) {
    std::string_view caption = kSectors[static_cast<std::size_t>(sector)].addressCaption;
    if (caption.ends_with(':')) {
        caption.remove_suffix(1);
    }
    return std::string(caption);
}

std::string octets(std::uint64_t count) {
    return std::to_string(count) + " octets";
}

std::string totalsLine(const ApplicationContent& content) {
    std::string line = "enregistrements: " + std::to_string(content.records) +
                       ", octets de données: " + std::to_string(content.dataBytes);
    if (content.dataBytes > 0) {
        line += ", adresses " + hexAddress(content.lowest) + " à " + hexAddress(content.highest);
    }
    return line;
}

// The sector lines, then a warning for each sector whose data the selection leaves out. True
// when it warned.
bool printSectors(const ApplicationContent& content, const SectorSelection& selection,
                  std::ostream& out) {
    const std::string beyondCaption = "au-delà de " + hexAddress(kFlashEnd - 1);
    for (int n = 0; n < kSectorCount; ++n) {
        const std::uint64_t bytes = content.sectorBytes[static_cast<std::size_t>(n)];
        if (bytes > 0) {
            const bool written = selection.selected[static_cast<std::size_t>(n)];
            out << sectorCaption(n) << "  " << octets(bytes) << "  "
                << (written ? "écrit" : "non écrit") << '\n';
        }
    }
    if (content.beyondFlash > 0) {
        out << beyondCaption << "  " << octets(content.beyondFlash) << "  non écrit\n";
    }
    bool warned = false;
    for (int n = 0; n < kSectorCount; ++n) {
        const std::uint64_t bytes = content.sectorBytes[static_cast<std::size_t>(n)];
        if (bytes > 0 && !selection.selected[static_cast<std::size_t>(n)]) {
            out << "attention: le secteur " << sectorCaption(n) << " contient " << octets(bytes)
                << " que la sélection n'écrit pas\n";
            warned = true;
        }
    }
    if (content.beyondFlash > 0) {
        out << "attention: " << octets(content.beyondFlash) << " " << beyondCaption
            << ", hors de la mémoire flash, ne sont jamais écrits\n";
        warned = true;
    }
    return warned;
}

// The line for an application the check cannot read after all, in the form of hexFileProblem's.
int refusedApplication(const std::string& path, const std::string& text, std::ostream& err) {
    err << "application " << path << ": " << text << '\n';
    return kExitFailure;
}

// One file of the working folder: the line after its role, and whether a run can use it.
struct FolderEntry {
    std::string text;
    bool usable;
};

using FileCheck = std::function<std::optional<std::string>(FileSnapshot&)>;

// A file of the folder as a run would take it: the check that refuses it, and how much of it the
// run uses, which is what its digest is of.
struct FileUse {
    FileCheck check;
    FileExtent extent;
};

bool hasEntry(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(platform::systemPath(path), error);
}

// The digest is taken only once the run's own check has passed: a name that is no ordinary file
// (a pipe, /dev/zero) is never read.
FolderEntry folderFile(const std::string& path, const FileUse& use) {
    if (!hasEntry(path)) {
        return {path + "  absent", false};
    }
    FileSnapshot file(path, use.extent);
    if (const std::optional<std::string> problem = use.check(file)) {
        return {path + "  refusé: " + *problem, false};
    }
    const std::optional<std::string> digest = file.sha256();
    if (!digest) {
        return {path + "  illisible", false};
    }
    return {path + "  SHA-256: " + *digest, true};
}

// The file named in `settingsFile` (Nameh86.txt, Namesave.txt), a name without a folder taken in
// the working folder as the windows take it there. Only read: kl720 leaves the windows' settings as
// it found them, and does not put a default in place of a missing one.
FolderEntry rememberedFile(const std::string& folder, const std::string& settingsFile,
                           const FileUse& use) {
    std::optional<std::string> name;
    try {
        name = readExistingSetting(settingsFile);
    } catch (const StandardError& failure) {
        return {"aucun fichier retenu (" + settingsFile + ": " + failure.text() + ")", false};
    }
    if (!name) {
        return {"aucun fichier retenu (" + settingsFile + " absent)", false};
    }
    if (name->empty()) {
        return {"aucun fichier retenu (" + settingsFile + " vide)", false};
    }
    return folderFile(fullPathIn(folder, *name), use);
}

FileUse hexFileUse(const std::string& role) {
    return {[role](FileSnapshot& file) { return hexFileProblem(role, file); }, kHexFileExtent};
}

// A restore sends, and a verify compares, an image's first 8704 bytes, whatever follows them.
FileUse imageUse() {
    return {checkImageToRestore, kImageExtent};
}

}  // namespace

int checkApplicationFile(const std::string& path, const SectorSelection& selection, bool strict,
                         std::ostream& out, std::ostream& err) {
    FileSnapshot file(path, kHexFileExtent);
    if (const std::optional<std::string> problem = hexFileProblem("application", file)) {
        err << *problem << '\n';
        return kExitFailure;
    }
    ApplicationContent content;
    try {
        if (const std::optional<RecordOutcome> fault = readContent(file, content)) {
            return refusedApplication(path, std::string(recordFailureText(*fault)), err);
        }
    } catch (const StandardError& failure) {
        return refusedApplication(path, failure.text(), err);
    }
    const std::optional<std::string> digest = file.sha256();
    if (!digest) {
        return refusedApplication(path, "illisible", err);
    }
    out << "SHA-256: " << *digest << '\n';
    out << totalsLine(content) << '\n';
    const bool warned = printSectors(content, selection, out);
    return warned && strict ? kExitFailure : kExitSuccess;
}

int checkWorkingFolder(const std::string& folder, std::ostream& out) {
    const WorkingFiles flash = WorkingFiles::forProgram(Program::FlashTerminal, folder);
    const WorkingFiles backup = WorkingFiles::forProgram(Program::BackupTool, folder);
    const std::pair<const char*, FolderEntry> entries[] = {
        {"moniteur de flash", folderFile(flash.stage3File, hexFileUse("moniteur"))},
        {"moniteur de sauvegarde", folderFile(backup.stage3File, hexFileUse("moniteur"))},
        {"application", rememberedFile(folder, flash.lastFileFile, hexFileUse("application"))},
        {"image", rememberedFile(folder, backup.lastFileFile, imageUse())},
    };
    bool allUsable = true;
    for (const auto& [role, entry] : entries) {
        out << role << ": " << entry.text << '\n';
        allUsable = allUsable && entry.usable;
    }
    return allUsable ? kExitSuccess : kExitFailure;
}

}  // namespace kl720
