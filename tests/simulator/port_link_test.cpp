#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "simulator/pty/pseudo_terminal.h"
#include "simulator_test_support.h"

namespace kl720::sim::test {
namespace {

std::string linkTarget(const std::string& path) {
    std::error_code error;
    const auto target = std::filesystem::read_symlink(path, error);
    return error ? std::string() : target.string();
}

bool entryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The link goes with the pseudo-terminal that made it, but not when another has taken it over.
TEST(PortLink, GoesWithItsTerminalUnlessAnotherHasReplacedIt) {
    ScratchFolder scratch;
    const std::string com1 = scratch.file("COM1");
    auto first = std::make_unique<PseudoTerminal>();
    first->linkAsPort(scratch.path(), 1);
    ASSERT_EQ(linkTarget(com1), first->devicePath());
    {
        PseudoTerminal second;
        second.linkAsPort(scratch.path(), 1);  // replaces the first one's link
        first.reset();
        EXPECT_EQ(linkTarget(com1), second.devicePath()) << "the first removed the second's link";
    }
    EXPECT_FALSE(entryExists(com1)) << "the link outlived its pseudo-terminal";
}

// Only a symbolic link is replaced; a file or a folder of that name is left as it is.
TEST(PortLink, ReplacesALinkButNoOtherEntry) {
    ScratchFolder scratch;
    ASSERT_EQ(::symlink("/nonexistent/kl720-device", scratch.file("COM1").c_str()), 0);
    writeText(scratch.file("COM2"), "notes");
    ASSERT_EQ(::mkdir(scratch.file("COM3").c_str(), 0700), 0);
    PseudoTerminal pty;
    pty.linkAsPort(scratch.path(), 1);
    EXPECT_EQ(linkTarget(scratch.file("COM1")), pty.devicePath());
    for (const auto& [port, kind] : {std::pair{2, "a regular file"}, std::pair{3, "a folder"}}) {
        const std::string name = scratch.file("COM" + std::to_string(port));
        try {
            pty.linkAsPort(scratch.path(), port);
            ADD_FAILURE() << name << " was replaced";
        } catch (const std::runtime_error& refusal) {
            EXPECT_EQ(std::string(refusal.what()),
                      "will not replace " + name + ": it is " + kind + ", not a symbolic link");
        }
    }
    EXPECT_EQ(readText(scratch.file("COM2")), "notes");
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("COM3")));
}

}  // namespace
}  // namespace kl720::sim::test
