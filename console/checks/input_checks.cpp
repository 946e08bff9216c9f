/*
 * Decides whether the files of a run can be used, giving a line of text for the first problem met.
 * The checks go from the cheapest to the most telling: what kind of entry the name leads to, then
 * a size where one is limited, then the contents. Contents are read through the caller's snapshot,
 * and a StandardError raised on the way becomes part of the line instead of leaving the function.
 * An empty result means that no check objected.
 */
#include "console/checks/input_checks.h"

#include <cerrno>
#include <filesystem>

#include "backuptool/backup_image.h"
#include "backuptool/image_check.h"
#include "backuptool/image_file_writer.h"
#include "link/hex_file_check.h"
#include "link/hex_record_scanner.h"
#include "link/record_failure_text.h"
#include "system/file_places.h"
#include "system/file_platform.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

namespace fs = std::filesystem;

// What the entry at `path` is when it is there and is not an ordinary file; nothing for an
// ordinary file, or for a name with no entry, which the reading step reports in its own words.
std::optional<std::string> notAnOrdinaryFile(const std::string& path) {
    // Tested before the status is asked for, so that looping links get their own wording.
    // fs::status then follows links: a link to an ordinary file passes, a link to a folder is
    // refused as a folder.
    if (!placeNamed(path)) {
        return std::string(kLinksLoop);
    }
    std::error_code error;
    const fs::file_status status = fs::status(platform::systemPath(path), error);
    if (!fs::exists(status) || fs::is_regular_file(status)) {
        return std::nullopt;
    }
    return fs::is_directory(status) ? "est un dossier" : "n'est pas un fichier ordinaire";
}

// A size equal to `largest` is accepted. When the size can't be had, file_size returns the largest
// possible value, so `error` has to be tested first or the file would be reported as too large;
// the reading step is left to report that failure.
std::optional<std::string> tooLarge(const std::string& path, std::uint64_t largest) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(platform::systemPath(path), error);
    if (error || size <= largest) {
        return std::nullopt;
    }
    return "trop grand (" + std::to_string(size) + " octets, au plus " + std::to_string(largest) +
           ")";
}

}  // namespace

// The kind and the size are settled before checkHexFile, because the contents of a pipe, a device
// or an oversized file must not be read. A fault in the records and a failure to read both come
// out after the same prefix, role and path.
std::optional<std::string> hexFileProblem(const std::string& role, FileSnapshot& file) {
    const std::string& path = file.path();
    const std::string named = role + " " + path + ": ";
    if (auto what = notAnOrdinaryFile(path)) {
        return named + *what;
    }
    if (auto what = tooLarge(path, kLargestHexFile)) {
        return named + *what;
    }
    try {
        if (const std::optional<RecordOutcome> fault = checkHexFile(file)) {
            return named + std::string(recordFailureText(*fault));
        }
    } catch (const StandardError& failure) {
        return named + failure.text();
    }
    return std::nullopt;
}

// Keeps two outcomes apart: an image that was read but is not sound gets the long report on the
// backup's data, while one that could not be read gets the system's own text after "image " and
// its path.
std::optional<std::string> checkImageToRestore(FileSnapshot& image) {
    const std::string& path = image.path();
    if (auto what = notAnOrdinaryFile(path)) {
        return "image " + path + ": " + *what;
    }
    try {
        if (!holdsSoundImage(image.bytes())) {
            return "Défaut de données du fichier de sauvegarde: Fichier de sauvegarde incomplet "
                   "ou altéré (" +
                   path + ")";
        }
    } catch (const StandardError& failure) {
        return "image " + path + ": " + failure.text();
    }
    return std::nullopt;
}

std::optional<std::string> ordinaryFileProblem(const std::string& role, const std::string& path) {
    if (auto what = notAnOrdinaryFile(path)) {
        return role + " " + path + ": " + *what;
    }
    return std::nullopt;
}

// The clash with a kept file comes first, since such a file could pass the other checks and then
// be overwritten by the backup.
std::optional<std::string> checkImageToWrite(const std::string& path,
                                             const std::vector<KeptFile>& kept) {
    if (const KeptFile* file = keptFileAt(path, kept)) {
        return "image " + path + ": c'est aussi " + file->role + " " + file->path;
    }
    const fs::path image = platform::systemPath(path);
    // A bare name such as "A.sav" has an empty parent path, which stands for the current folder;
    // "out/A.sav" gives "out".
    const fs::path folder = image.has_parent_path() ? image.parent_path() : fs::path(".");
    std::error_code error;
    const fs::file_status folderStatus = fs::status(folder, error);
    if (!fs::exists(folderStatus)) {
        return "image " + path + ": " + fileFailure(ENOENT).text();
    }
    if (!fs::is_directory(folderStatus)) {
        return "image " + path + ": " + fileFailure(ENOTDIR).text();
    }
    // An image that doesn't exist yet passes here, so a first backup under a new name is accepted.
    if (auto what = notAnOrdinaryFile(path)) {
        return "image " + path + ": " + *what;
    }
    try {
        ImageFileWriter::checkCanReplace(path, kImageBytes);
    } catch (const StandardError& failure) {
        return "image " + path + ": " + failure.text();
    }
    return std::nullopt;
}

}  // namespace kl720
