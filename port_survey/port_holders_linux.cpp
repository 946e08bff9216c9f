/*
 * Finds which processes hold character devices by walking the numbered folders of a proc tree and
 * looking at what each open descriptor leads to. Each device found is filed under its device
 * number with the process's pid and command, and holdersOf later looks it up there without reading
 * the tree again. A process that could not be read marks the index as incomplete, while the walk
 * goes on with the others.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "port_survey/port_holders.h"
#include "port_survey/printable_line.h"

namespace kl720 {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMostProcesses = 65536;
constexpr std::size_t kMostDescriptorsEach = 4096;
constexpr std::size_t kMostCommandBytes = 64;

std::optional<long> processNumber(const std::string& name) {
    // Nine digits at most keep the value below 2^31, so stol cannot overflow and throw, even where
    // long has 32 bits.
    if (name.empty() || name.size() > 9 ||
        !std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    return std::stol(name);
}

std::string commandOf(const fs::path& process) {
    const std::string text = printableFirstLine(process / "comm", kMostCommandBytes);
    return text.empty() ? "?" : text;
}

// The character devices one process has open; false when its descriptors cannot be read.
bool addDevicesOf(const fs::path& process, long pid, HolderIndex& index) {
    std::error_code error;
    fs::directory_iterator descriptors(process / "fd", error);
    if (error) {
        // True for a process that has ended, since it holds nothing any more and the index stays
        // complete; a refusal for lack of rights gives false.
        return error == std::errc::no_such_file_or_directory;  // it ended meanwhile
    }
    std::vector<dev_t> devices;
    std::size_t seen = 0;
    for (; !error && descriptors != fs::directory_iterator() && seen < kMostDescriptorsEach;
         descriptors.increment(error), ++seen) {
        struct stat target {};
        // stat follows the descriptor's link to the open file, and st_rdev is the number of the
        // device itself. A process with the same device on two descriptors is listed once.
        if (::stat(descriptors->path().c_str(), &target) == 0 && S_ISCHR(target.st_mode) &&
            std::find(devices.begin(), devices.end(), target.st_rdev) == devices.end()) {
            devices.push_back(target.st_rdev);
        }
    }
    // The command is read only for a process that holds a device, which spares a file read for the
    // others.
    const std::string command = devices.empty() ? std::string() : commandOf(process);
    for (dev_t device : devices) {
        index.byDevice.emplace(device, PortHolder{pid, command});
    }
    return true;
}

}  // namespace

std::vector<PortHolder> HolderIndex::holdersOf(dev_t device) const {
    std::vector<PortHolder> holders;
    const auto [first, last] = byDevice.equal_range(device);
    for (auto holder = first; holder != last; ++holder) {
        holders.push_back(holder->second);
    }
    return holders;
}

HolderIndex indexHolders(const std::string& procRoot, pid_t self) {
    HolderIndex index;
    std::error_code error;
    fs::directory_iterator processes(procRoot, error);
    // If the root cannot be opened, the index comes back empty and incomplete, so no holders does
    // not pass for a free port.
    index.complete = !error;
    std::size_t seen = 0;
    for (; !error && processes != fs::directory_iterator() && seen < kMostProcesses;
         processes.increment(error), ++seen) {
        const std::optional<long> pid = processNumber(processes->path().filename().string());
        if (!pid || *pid == static_cast<long>(self)) {
            continue;
        }
        if (!addDevicesOf(processes->path(), *pid, index)) {
            index.complete = false;
        }
    }
    return index;
}

}  // namespace kl720
