/*
 * Joins, tests and cuts paths purely as text, without asking the file system.
 */
#include "system/paths.h"

namespace kl720 {

namespace {

bool isFullPath(const std::string& file) {
#ifdef _WIN32
    // "C:\...", "C:/...", "\\server\share\..." and "\..." name their place whole.
    const bool onDrive = file.size() >= 3 && file[1] == ':' && isPathSeparator(file[2]);
    return onDrive || (!file.empty() && isPathSeparator(file[0]));
#else
    return !file.empty() && file[0] == '/';
#endif
}

}  // namespace

std::string joinPath(const std::string& folder, const std::string& name) {
    std::string path = folder;
    // An empty folder gets no separator, which would turn "a.txt" into "/a.txt", a path from the
    // root.
    if (!path.empty() && !isPathSeparator(path.back())) {
        path.push_back(kPathSeparator);
    }
    return path + name;
}

std::string fullPathIn(const std::string& folder, const std::string& file) {
    if (isFullPath(file) || folder.empty()) {
        return file;
    }
    return joinPath(folder, file);
}

std::string initialDialogFolder(const std::string& currentPath) {
    std::string folder = currentPath;
    // "/home/a/x.sav" is cut to "/home/a/", while a path of three characters or fewer comes back
    // unchanged.
    while (folder.size() > 3 && !isPathSeparator(folder.back())) {
        folder.pop_back();
    }
    return folder;
}

}  // namespace kl720
