#include "settings/working_files.h"

#include <cerrno>

#include "settings/file_platform.h"
#include "settings/standard_error.h"

namespace kl720 {

WorkingFiles WorkingFiles::forProgram(Program program, const std::string& folder) {
    const bool flash = program == Program::FlashTerminal;
    const std::string base = folder + "/";
    WorkingFiles files;
    files.folder = folder;
    files.portFile = base + "Port_com.txt";
    files.speedFile = base + "Vits_com.txt";
    files.typeFile = flash ? base + "type_logiciel.txt" : std::string();
    files.lastFileFile = base + (flash ? "Nameh86.txt" : "Namesave.txt");
    files.defaultLastFile = base + (flash ? "KL760.h86" : "KL720.sav");
    files.stage3File = base + (flash ? "bootstra.h86" : "Sauv_720.h86");
    files.journalFile = base + kJournalFileName;
    return files;
}

std::string fullPathIn(const std::string& folder, const std::string& file) {
#ifdef _WIN32
    // "C:\...", "C:/...", and "\\server\share\..." or "\..." are full paths on Windows.
    const bool full = (file.size() >= 3 && file[1] == ':' && (file[2] == '\\' || file[2] == '/')) ||
                      (!file.empty() && (file[0] == '\\' || file[0] == '/'));
    constexpr char kSeparator = '\\';
#else
    const bool full = !file.empty() && file[0] == '/';
    constexpr char kSeparator = '/';
#endif
    if (full || folder.empty()) {
        return file;
    }
    std::string path = folder;
    if (path.back() != kSeparator && path.back() != '/') {
        path.push_back(kSeparator);
    }
    return path + file;
}

std::string currentFolder() {
    std::optional<std::string> folder = platform::currentFolder();
    if (!folder) {
        throw fileFailure(errno);
    }
    return *folder;
}

}  // namespace kl720
