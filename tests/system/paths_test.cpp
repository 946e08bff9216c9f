/*
 * Checks two functions that work on path texts alone, without looking at the disk: one takes the
 * starting folder of a dialog from a file's path, the other joins a folder and a file name. Both
 * run through tables of cases, with backslashes, drives and network shares added on Windows.
 */
#include "system/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kl720::test {
namespace {

TEST(InitialDialogFolder, KeepsThePathUpToItsLastSeparatorOrItsFirstThreeCharacters) {
    // The last separator stays in the result, so a path that already ends with one comes back
    // whole. With no separator, "KL760.h86" gives "KL7", and a text shorter than three characters
    // is returned as it is, the empty one included.
    const std::pair<std::string, std::string> cases[] = {
        {"/work/Flash/Prog/KL760.h86", "/work/Flash/Prog/"},
        {"/ab/KL760.h86", "/ab/"},
        {"KL760.h86", "KL7"},
        {"", ""},
        {"ab", "ab"},
        {"/work/Mesures/", "/work/Mesures/"},
#ifdef _WIN32
        {"C:\\Atelier\\KL720\\KL760.h86", "C:\\Atelier\\KL720\\"},
        {"C:\\KL760.h86", "C:\\"},
        {"\\\\serveur\\partage\\KL720.sav", "\\\\serveur\\partage\\"},
#endif
    };
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(initialDialogFolder(path), folder) << path;
    }
}

TEST(FullPathIn, PutsANameInTheFolderAndLeavesAFullPathAsItIs) {
    // A separator is added only where the folder lacks one, so "/" gives "/KL760.h86" and not two
    // slashes. An empty folder adds none, since that would turn a relative name into one at the
    // root. A name with folders in it, such as "Prog/KL760.h86", is still relative and is joined.
    const struct {
        const char* folder;
        const char* file;
        std::string full;
    } cases[] = {
#ifdef _WIN32
        {"C:\\Atelier\\KL720", "KL760.h86", "C:\\Atelier\\KL720\\KL760.h86"},
        {"C:\\Atelier\\KL720\\", "KL760.h86", "C:\\Atelier\\KL720\\KL760.h86"},
        {"C:\\Atelier\\KL720", "D:\\Prog\\KL760.h86", "D:\\Prog\\KL760.h86"},
        {"C:\\Atelier\\KL720", "D:/Prog/KL760.h86", "D:/Prog/KL760.h86"},
        {"C:\\Atelier\\KL720", "\\\\serveur\\KL760.h86", "\\\\serveur\\KL760.h86"},
        {"C:\\Atelier\\KL720", "Prog\\KL760.h86", "C:\\Atelier\\KL720\\Prog\\KL760.h86"},
#else
        {"/home/tech/KL720", "KL760.h86", "/home/tech/KL720/KL760.h86"},
        {"/home/tech/KL720/", "KL760.h86", "/home/tech/KL720/KL760.h86"},
        {"/home/tech/KL720", "/srv/KL760.h86", "/srv/KL760.h86"},
        {"/home/tech/KL720", "Prog/KL760.h86", "/home/tech/KL720/Prog/KL760.h86"},
        {"/", "KL760.h86", "/KL760.h86"},
#endif
        {"", "KL760.h86", "KL760.h86"},
    };
    for (const auto& c : cases) {
        // The two inputs are printed on failure, because the line number is the same for the whole
        // table.
        EXPECT_EQ(fullPathIn(c.folder, c.file), c.full) << c.folder << " + " << c.file;
    }
}

}  // namespace
}  // namespace kl720::test
