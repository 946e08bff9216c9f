#pragma once

#include <sstream>
#include <string>

namespace kl720::test {

// The row of `name` (a device or a port) in what `kl720 ports` printed, with the note lines
// indented under it; empty when the list has no such row.
inline std::string portListRow(const std::string& out, const std::string& name) {
    std::istringstream lines(out);
    std::string row;
    bool inRow = false;
    for (std::string line; std::getline(lines, line);) {
        if (inRow && line.starts_with("    ")) {
            row += line + "\n";
            continue;
        }
        inRow = line.starts_with(name + " ");
        if (inRow) {
            row = line + "\n";
        }
    }
    return row;
}

}  // namespace kl720::test
