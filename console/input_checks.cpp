/*
 * Checks by path the files a run reads or writes, returning one line on the first problem, or
 * nothing. The two checks on files to read go through the contents and turn a StandardError into
 * that line. The check on the image to write judges by the state of the folder and of any image
 * already there, and writes nothing.
 */
#include "console/input_checks.h"

#include <cerrno>
#include <filesystem>

#include "backuptool/image_check.h"
#include "backuptool/image_file_reader.h"
#include "link/hex_file_check.h"
#include "link/record_failure_text.h"
#include "system/file_platform.h"
#include "system/settings_files.h"
#include "system/standard_error.h"

namespace kl720 {

std::optional<std::string> hexFileProblem(const std::string& role, const std::string& path) {
    try {
        // An outcome returned here is a fault in the records; a sound file gives none. Failures to
        // read arrive as exceptions instead, and take the system's text.
        if (const std::optional<RecordOutcome> fault = checkHexFile(path)) {
            return role + " " + path + ": " + std::string(recordFailureText(*fault));
        }
    } catch (const StandardError& failure) {
        return role + " " + path + ": " + failure.text();
    }
    return std::nullopt;
}

std::optional<std::string> checkImageToRestore(const std::string& path) {
    try {
        // Opened inside the try, so that a StandardError from opening is reported the same way as
        // one from reading.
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
    const fs::path image = platform::systemPath(path);
    // A name without a folder, such as "B.sav", has an empty parent, so "." is examined in its
    // place.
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
    // The read-only mark is looked up just for an image that exists; a missing one passes both
    // tests, as the backup will create it.
    if (fs::exists(imageStatus) && markedReadOnly(path)) {
        return "image " + path + ": " + fileFailure(EACCES).text();
    }
    return std::nullopt;
}

}  // namespace kl720
