/*
 * Turns the outcomes of a batch's runs into the lines printed at its end: a table aligned by
 * padding with spaces, and a closing count of the rows whose status is kExitSuccess.
 */
#include "console/batch/batch_summary.h"

#include <algorithm>

#include "console/process/exit_status.h"

namespace kl720 {

namespace {

constexpr std::size_t kDurationColumns = 9;

// The std::min keeps the unsigned subtraction from wrapping: a text longer than `columns` gets no
// padding and stays whole, never cut.
std::string paddedRight(std::string text, std::size_t columns) {
    text.append(columns - std::min(columns, text.size()), ' ');
    return text;
}

std::string paddedLeft(const std::string& text, std::size_t columns) {
    return std::string(columns - std::min(columns, text.size()), ' ') + text;
}

}  // namespace

std::vector<std::string> batchTable(const std::vector<BatchRow>& rows, bool withTitles) {
    // Starts at 4, the length of "port", so the title fits its column even when the ports' names
    // are shorter.
    std::size_t portColumns = 4;
    for (const BatchRow& row : rows) {
        portColumns = std::max(portColumns, row.port.size());
    }
    std::vector<std::string> lines;
    if (withTitles) {
        // "é" takes two bytes for one column.
        lines.push_back(paddedRight("port", portColumns) +
                        paddedLeft("durée", kDurationColumns + 1) + "  résultat");
    }
    for (const BatchRow& row : rows) {
        lines.push_back(paddedRight(row.port, portColumns) +
                        paddedLeft(row.ending.duration, kDurationColumns) + "  " +
                        row.ending.summary);
    }
    return lines;
}

// `name` is put at the head as it stands, so the caller gives it with its own separator. Zero
// takes the singular, as French does: none of 3 gives "0 instrument sur 3 réussi en ", two give "2
// instruments sur 3 réussis en ". An interruption adds a word but leaves the count as it is.
std::string batchLastLine(std::string_view name, const std::vector<BatchRow>& rows,
                          bool interrupted, const std::string& duration) {
    const auto succeeded = std::count_if(rows.begin(), rows.end(), [](const BatchRow& row) {
        return row.ending.status == kExitSuccess;
    });
    std::string line(name);
    if (interrupted) {
        line += "interrompu, ";
    }
    line += std::to_string(succeeded) + " instrument" + (succeeded > 1 ? "s" : "") + " sur " +
            std::to_string(rows.size()) + (succeeded > 1 ? " réussis" : " réussi") + " en " +
            duration;
    return line;
}

}  // namespace kl720
