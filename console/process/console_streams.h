#pragma once

#include <istream>
#include <ostream>

namespace kl720 {

// Where the program talks to the person or the script that runs it.
struct ConsoleStreams {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    bool outputIsTerminal = false;
    bool inputIsTerminal = false;
};

}  // namespace kl720
