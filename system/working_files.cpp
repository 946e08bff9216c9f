/*
 * Derives a program's file paths from one folder, using fixed names and names from the program's
 * profile, and fetches the process's current folder. Nothing is opened or created here.
 */
#include "system/working_files.h"

#include <cerrno>

#include "system/file_platform.h"
#include "system/paths.h"
#include "system/standard_error.h"

namespace kl720 {

WorkingFiles WorkingFiles::forProgram(Program program, const std::string& folder) {
    const bool flash = program == Program::FlashTerminal;
    const ProgramProfile& profile = profileOf(program);
    const auto inFolder = [&folder](std::string_view name) {
        return joinPath(folder, std::string(name));
    };
    WorkingFiles files;
    files.folder = folder;
    files.portFile = inFolder("Port_com.txt");
    files.speedFile = inFolder("Vits_com.txt");
    // An empty path marks a program that has no type file, so test for it before use.
    files.typeFile = flash ? inFolder("type_logiciel.txt") : std::string();
    files.lastFileFile = inFolder(profile.rememberedFileSetting);
    files.defaultLastFile = inFolder(profile.defaultRememberedFile);
    files.stage3File = inFolder(profile.monitorFile);
    files.journalFile = inFolder(kJournalFileName);
    return files;
}

std::string currentFolder() {
    std::optional<std::string> folder = platform::currentFolder();
    if (!folder) {
        // errno still has to hold the failed call's code here, so put no other call before this
        // throw.
        throw fileFailure(errno);
    }
    return *folder;
}

}  // namespace kl720
