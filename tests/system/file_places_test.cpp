#include "system/file_places.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "doubles/temp_folder.h"

// Whether two names lead to one file: what a later write through either would reach, whether or
// not the file is there yet.

namespace kl720::test {
namespace {

namespace fs = std::filesystem;

class FilePlaces : public testing::Test {
  protected:
    void touch(const std::string& name) { std::ofstream(folder.file(name)) << "x"; }
    void link(const std::string& name, const std::string& target) {
        fs::create_symlink(target, folder.file(name));
    }

    TempFolder folder;
};

TEST_F(FilePlaces, NamesOfOnePlaceAreOneFileWhetherOrNotItIsThere) {
    fs::create_directory(folder.file("sub"));
    touch("there.sav");
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {folder.file("absent.sav"), folder.file("absent.sav"), true},
        {folder.file("absent.sav"), folder.file("sub/../absent.sav"), true},
        {folder.file("./sub/absent.sav"), folder.file("sub/absent.sav"), true},
        {folder.file("there.sav"), folder.file("sub/../there.sav"), true},
        {folder.file("absent.sav"), folder.file("other.sav"), false},
        {folder.file("there.sav"), folder.file("absent.sav"), false},
        {folder.file("sub/absent.sav"), folder.file("absent.sav"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameFile(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

#ifndef _WIN32  // the links below are the POSIX file systems' own
TEST_F(FilePlaces, ALinkLeadsWhereItPointsEvenBeforeTheFileIsThere) {
    fs::create_directory(folder.file("COM1"));
    link("COM2", "COM1");                    // a folder led to another
    link("img_COM2.sav", "img_COM1.sav");    // a link to a file not written yet
    link("j.csv", folder.file("solo.sav"));  // the same, as a full path
    fs::create_directories(folder.file("deep/inner"));
    link("deep/up", "..");
    link("in", "deep/inner");
    touch("kept.sav");
    fs::create_hard_link(folder.file("kept.sav"), folder.file("hard.sav"));
    const struct {
        std::string a;
        std::string b;
        bool same;
    } cases[] = {
        {"img_COM1.sav", "img_COM2.sav", true},
        {"COM1/img.sav", "COM2/img.sav", true},
        {"solo.sav", "j.csv", true},
        {"deep/up/solo.sav", "solo.sav", true},
        {"in/../y.sav", "deep/y.sav", true},  // ".." of where the link leads
        {"in/../y.sav", "y.sav", false},
        {"hard.sav", "kept.sav", true},
        {"COM2/img.sav", "COM2/other.sav", false},
        {"j.csv", "img_COM1.sav", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameFile(folder.file(c.a), folder.file(c.b)), c.same) << c.a << " / " << c.b;
    }
}

TEST_F(FilePlaces, LinksThatLoopLeadNowhere) {
    link("a.sav", "b.sav");
    link("b.sav", "a.sav");
    link("self.sav", "self.sav");
    EXPECT_FALSE(placeNamed(folder.file("a.sav")));
    EXPECT_FALSE(placeNamed(folder.file("self.sav")));
    EXPECT_FALSE(sameFile(folder.file("a.sav"), folder.file("b.sav")));
    EXPECT_TRUE(placeNamed(folder.file("c.sav")));
}
#endif

}  // namespace
}  // namespace kl720::test
