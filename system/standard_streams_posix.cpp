/*
 * Checks descriptors 0 to 2 in ascending order and opens the null device on each closed one; by
 * the time a gap is reached, the numbers below it have been dealt with.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "system/standard_streams.h"

namespace kl720::platform {

void keepStandardStreamsOpen() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // The lowest free number is the gap itself.
        const int nothing = ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (nothing >= 0 && nothing != stream) {
            ::dup2(nothing, stream);
            ::close(nothing);
        }
    }
}

}  // namespace kl720::platform
