#include "system/kept_files.h"

#include "system/file_places.h"
#include "system/paths.h"
#include "system/settings_files.h"
#include "system/standard_error.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

// The application the flash terminal would send: the one Nameh86.txt names, or its default when
// the file is not there or cannot be read (the flash terminal reports that itself when it starts).
std::string rememberedApplication(const WorkingFiles& flash) {
    try {
        if (auto remembered = readExistingSetting(flash.lastFileFile)) {
            return fullPathIn(flash.folder, *remembered);
        }
    } catch (const StandardError&) {
        // Unreadable: the default is the one the flash terminal falls back on.
    }
    return flash.defaultLastFile;
}

}  // namespace

std::vector<KeptFile> keptWorkingFiles(const std::string& folder) {
    const WorkingFiles flash = WorkingFiles::forProgram(Program::FlashTerminal, folder);
    const WorkingFiles backup = WorkingFiles::forProgram(Program::BackupTool, folder);
    return {{"le moniteur", flash.stage3File},
            {"le moniteur", backup.stage3File},
            {"l'application", rememberedApplication(flash)},
            {"le journal", flash.journalFile}};
}

const KeptFile* keptFileAt(const std::string& image, const std::vector<KeptFile>& kept) {
    for (const KeptFile& file : kept) {
        if (!file.path.empty() && sameFile(image, file.path)) {
            return &file;
        }
    }
    return nullptr;
}

}  // namespace kl720
