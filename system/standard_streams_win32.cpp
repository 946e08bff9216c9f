#include <fcntl.h>
#include <io.h>

#include "system/standard_streams.h"

namespace kl720::platform {

void keepStandardStreamsOpen() {
    // The serial port is a handle of its own on Windows, but the image and the journal are C
    // library file numbers, which would fill a gap among the first three.
    for (int stream = 0; stream <= 2; ++stream) {
        if (::_get_osfhandle(stream) != -1) {
            continue;
        }
        const int nothing = ::_open("NUL", stream == 0 ? _O_RDONLY : _O_WRONLY);
        if (nothing >= 0 && nothing != stream) {
            ::_dup2(nothing, stream);
            ::_close(nothing);
        }
    }
}

}  // namespace kl720::platform
