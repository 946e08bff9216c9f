/*
 * Builds a program's set of file paths by joining fixed names to one folder, with other names for
 * the flash terminal than for the rest. Only paths are made here; no file is opened.
 */
#include "settings/working_files.h"

#include <cerrno>

#include "settings/file_platform.h"
#include "settings/paths.h"
#include "settings/standard_error.h"

namespace kl720 {

WorkingFiles WorkingFiles::forProgram(Program program, const std::string& folder) {
    const bool flash = program == Program::FlashTerminal;
    const auto inFolder = [&folder](const char* name) { return joinPath(folder, name); };
    WorkingFiles files;
    files.folder = folder;
    files.portFile = inFolder("Port_com.txt");
    files.speedFile = inFolder("Vits_com.txt");
    // Left empty, not merely absent on disk, for a program other than the flash terminal.
    files.typeFile = flash ? inFolder("type_logiciel.txt") : std::string();
    files.lastFileFile = inFolder(flash ? "Nameh86.txt" : "Namesave.txt");
    files.defaultLastFile = inFolder(flash ? "KL760.h86" : "KL720.sav");
    files.stage3File = inFolder(flash ? "bootstra.h86" : "Sauv_720.h86");
    files.journalFile = inFolder(kJournalFileName);
    return files;
}

std::string currentFolder() {
    std::optional<std::string> folder = platform::currentFolder();
    if (!folder) {
        // errno must be read before another call can overwrite it.
        throw fileFailure(errno);
    }
    return *folder;
}

}  // namespace kl720
