#include "system/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "doubles/temp_folder.h"

namespace kl720::test {
namespace {

// In a child, with standard stream `closed` shut as a careless script may start a program: the
// next file the program opens must not take that stream's number, or the program's own text
// would go into it.
int childStatusWithClosed(int closed, const std::string& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(closed);
        platform::keepStandardStreamsOpen();
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const bool streamOpen = ::fcntl(closed, F_GETFD) != -1;
        const bool written = closed == STDIN_FILENO || ::write(closed, "text", 4) == 4;
        ::_exit(fd > STDERR_FILENO && streamOpen && written ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(KeepStandardStreamsOpen, AClosedStreamIsNeverTakenByTheNextFile) {
    TempFolder folder;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        const std::string file = folder.file("image-" + std::to_string(stream) + ".sav");
        const int status = childStatusWithClosed(stream, file);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stream " << stream;
        EXPECT_EQ(readBytes(file).size(), 0u) << "the stream's text went into the file";
    }
}

}  // namespace
}  // namespace kl720::test
