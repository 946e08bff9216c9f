/*
 * Carries out the two commands that work on files alone, checking and comparing, and turns their
 * results into lines and an exit status. The check hands its work to the functions of
 * application_check and only adds the command's name to a refusal. The comparison loads both
 * images into memory, compares them, lists the details and ends with a one-line verdict. An image
 * that cannot be loaded stops the comparison before anything is written to the output stream.
 */
#include "console/offline/offline_commands.h"

#include <cstdint>
#include <optional>
#include <sstream>
#include <vector>

#include "backuptool/backup_image.h"
#include "backuptool/image_comparison.h"
#include "console/checks/input_checks.h"
#include "console/offline/application_check.h"
#include "console/process/exit_status.h"
#include "console/request/flash_selection.h"
#include "system/file_snapshot.h"
#include "system/standard_error.h"

namespace kl720 {

namespace {

constexpr std::string_view kComparePrefix = "kl720 compare: ";
// As cmp and diff report trouble: distinct from "they differ".
constexpr int kExitUnreadable = 2;

// An image's first kImageBytes bytes, or the line that says why it cannot be compared. Bytes past
// them are not part of the image, as for a restore.
struct ReadImage {
    std::vector<std::uint8_t> bytes;
    std::optional<std::string> problem;
};

ReadImage readImage(const std::string& path) {
    // This test comes before the snapshot is made, so a name that is no ordinary file is turned
    // away before its bytes are asked for.
    if (auto problem = ordinaryFileProblem("image", path)) {
        return {{}, problem};
    }
    std::string_view bytes;
    FileSnapshot file(path, kImageExtent);
    try {
        bytes = file.bytes();
    } catch (const StandardError& failure) {
        return {{}, "image " + path + ": " + failure.text()};
    }
    // An image one byte short is refused too: with 8704 bytes expected, 8703 gives "trop courte
    // (8703 octets, 8704 attendus)".
    if (bytes.size() < kImageBytes) {
        return {{},
                "image " + path + ": trop courte (" + std::to_string(bytes.size()) + " octets, " +
                    std::to_string(kImageBytes) + " attendus)"};
    }
    ReadImage image;
    // The view does not own its bytes, so they are copied before the snapshot goes out of scope.
    image.bytes.assign(bytes.begin(), bytes.end());
    return image;
}

void printDifferences(const ImageComparison& comparison, const ConsoleRequest& request,
                      std::ostream& out) {
    for (unsigned group : comparison.damagedFirst) {
        out << damagedGroupLine(group, request.file) << '\n';
    }
    for (unsigned group : comparison.damagedSecond) {
        out << damagedGroupLine(group, request.secondFile) << '\n';
    }
    // The limit passed is the full number of groups, so the list is not cut short. The loop below
    // relies on line n describing comparison.groups[n].
    const std::vector<std::string> groups =
        differingGroupLines(comparison, comparison.groups.size());
    for (std::size_t n = 0; n < groups.size(); ++n) {
        out << groups[n] << '\n';
        for (const std::string& line : differingByteLines(comparison.groups[n])) {
            out << line << '\n';
        }
    }
}

}  // namespace

int runCheckCommand(const ConsoleRequest& request, const std::string& folder,
                    const ConsoleStreams& streams) {
    if (request.file.empty()) {
        return checkWorkingFolder(folder, streams.out);
    }
    // A refused file's line names the command, as every refusal of the console does.
    std::ostringstream refusal;
    // Only the error text is held back in `refusal`; the report itself goes straight to the output
    // stream. When nothing was refused the text is empty, and the loop below prints no line.
    const int status = checkApplicationFile(request.file, selectionFor(request), request.strict,
                                            streams.out, refusal);
    std::istringstream lines(refusal.str());
    for (std::string line; std::getline(lines, line);) {
        streams.err << "kl720 check: " << line << '\n';
    }
    streams.err << std::flush;
    return status;
}

int runCompareCommand(const ConsoleRequest& request, const ConsoleStreams& streams) {
    const ReadImage first = readImage(request.file);
    // The second image is not read once the first has failed. The empty ReadImage standing in for
    // it is not used, since the first problem is the one reported and the function returns.
    const ReadImage second = first.problem ? ReadImage{} : readImage(request.secondFile);
    if (const auto& problem = first.problem ? first.problem : second.problem) {
        streams.err << kComparePrefix << *problem << '\n' << std::flush;
        return kExitUnreadable;
    }
    const ImageComparison comparison = compareImages(first.bytes, second.bytes);
    // The details go out before the verdict, so the verdict is the last line of the output whether
    // the images match or not.
    printDifferences(comparison, request, streams.out);
    if (comparison.equal()) {
        streams.out << kComparePrefix << "données identiques" << '\n' << std::flush;
        return kExitSuccess;
    }
    // The count of differing bytes and groups, and of damaged groups in each image.
    const std::string verdict = differenceSummary(comparison);
    streams.out << kComparePrefix << verdict << '\n' << std::flush;
    return kExitFailure;
}

}  // namespace kl720
