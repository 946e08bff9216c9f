/*
 * Drives and observes Wine windows by running external tools: xdotool finds, focuses and clicks,
 * while import and convert read and store the screen. Those tools go through runCommand, which
 * captures standard output and exit status, so a failed tool shows up as an empty result, nullopt
 * or false. WineProgram forks its own child instead and keeps the pid, because the program must
 * outlive the call that starts it. Its ended_ flag, shared by running, close and the destructor,
 * tells whether that pid may still be signalled or waited for.
 */
#include "tests/form_win32/wine_window_driver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace kl720::test::wine {

namespace {

// The pointers refer into the strings of `argv`, which must outlive the array and stay unchanged.
// The closing null is how exec finds the end of the arguments.
std::vector<char*> argumentArray(const std::vector<std::string>& argv) {
    std::vector<char*> array;
    for (const std::string& argument : argv) {
        array.push_back(const_cast<char*>(argument.c_str()));
    }
    array.push_back(nullptr);
    return array;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The next whitespace-separated token of a PPM header.
std::optional<int> headerNumber(const std::string& data, std::size_t& at) {
    while (at < data.size() && std::isspace(static_cast<unsigned char>(data[at]))) {
        ++at;
    }
    // Leaves `at` on the first byte after the digits, so successive calls walk through the header;
    // no digit at this place gives nullopt.
    const std::size_t start = at;
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
        ++at;
    }
    if (start == at) {
        return std::nullopt;
    }
    return std::stoi(data.substr(start, at - start));
}

}  // namespace

CommandResult runCommand(const std::vector<std::string>& argv) {
    CommandResult result;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return result;
    }
    // The child's standard output becomes the pipe before both original ends are closed; its error
    // output is dropped, so it never mixes into `out`.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    ::posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> arguments = argumentArray(argv);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // The parent has closed its write end by now; otherwise read would never report the end of the
    // output. Everything is read before waitpid, since a child facing a full pipe would block and
    // never exit.
    if (spawned == 0) {
        char buffer[65536];
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                break;
            }
            result.out.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        // Status stays -1 when the command could not be started or was ended by a signal, so
        // comparing with 0 covers those cases too.
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            result.status = WEXITSTATUS(status);
        }
    }
    ::close(pipeEnds[0]);
    return result;
}

// The condition is tested before the clock, so even a zero timeout gives it one chance. A slow
// `done` can carry the wait past the timeout.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

std::vector<WindowId> visibleWindows() {
    // The name is a regular expression: "." matches any name of at least one character. Exact
    // comparison is left to the callers, through nameOf.
    return linesOf(runCommand({"xdotool", "search", "--onlyvisible", "--name", "."}).out);
}

std::string nameOf(const WindowId& window) {
    std::string name = runCommand({"xdotool", "getwindowname", window}).out;
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

}  // namespace

std::vector<WindowId> visibleWindowsNamed(const std::string& name) {
    std::vector<WindowId> found;
    for (const WindowId& window : visibleWindows()) {
        if (nameOf(window) == name) {
            found.push_back(window);
        }
    }
    return found;
}

std::vector<std::string> visibleWindowNames() {
    std::vector<std::string> names;
    for (const WindowId& window : visibleWindows()) {
        // A window can vanish between the search and this query; its name then comes back empty
        // and is skipped.
        if (std::string name = nameOf(window); !name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

std::optional<Geometry> geometryOf(const WindowId& window) {
    const CommandResult shell = runCommand({"xdotool", "getwindowgeometry", "--shell", window});
    if (shell.status != 0) {
        return std::nullopt;
    }
    Geometry geometry;
    int found = 0;
    for (const std::string& line : linesOf(shell.out)) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = line.substr(0, equals);
        // For "WIDTH=800", `equals` is 5, the key is "WIDTH" and the number is read from index 6.
        // Keys other than the four below are ignored.
        const int value = std::atoi(line.c_str() + equals + 1);
        for (auto [name, field] :
             {std::pair{"X", &geometry.x}, std::pair{"Y", &geometry.y},
              std::pair{"WIDTH", &geometry.width}, std::pair{"HEIGHT", &geometry.height}}) {
            if (key == name) {
                *field = value;
                ++found;
            }
        }
    }
    // A partial answer is refused, so a caller never sees a default 0 in place of a missing
    // coordinate.
    if (found != 4) {
        return std::nullopt;
    }
    return geometry;
}

bool pressKeys(const WindowId& window, const std::vector<std::string>& keys) {
    // The keys below are sent without naming a window and go to whichever has the focus, so --sync
    // must first wait for the focus to arrive.
    if (runCommand({"xdotool", "windowfocus", "--sync", window}).status != 0) {
        return false;
    }
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "50"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    return runCommand(argv).status == 0;
}

bool clickAt(int x, int y) {
    // Move and click are chained in one xdotool call, and --sync holds the click back until the
    // pointer has moved.
    return runCommand({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y),
                       "click", "1"})
               .status == 0;
}

Screenshot Screenshot::ofScreen() {
    Screenshot shot;
    const CommandResult read =
        runCommand({"import", "-silent", "-window", "root", "-depth", "8", "ppm:-"});
    const std::string& data = read.out;
    if (read.status != 0 || data.rfind("P6", 0) != 0) {
        return shot;
    }
    // Starts after "P6". With "P6\n1024 768\n255\n" the three numbers leave `at` at 15, and the
    // pixels begin at 16.
    std::size_t at = 2;
    const auto width = headerNumber(data, at);
    const auto height = headerNumber(data, at);
    const auto maximum = headerNumber(data, at);
    // A maximum of 255 means one byte per channel, which the factor 3 below and pixel() rely on.
    if (!width || !height || maximum != 255) {
        return shot;
    }
    ++at;  // the one blank after the header
    const std::size_t size = static_cast<std::size_t>(*width) * static_cast<std::size_t>(*height);
    if (data.size() < at + 3 * size) {
        return shot;
    }
    shot.width_ = *width;
    shot.height_ = *height;
    shot.pixels_.assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + 3 * size));
    return shot;
}

std::uint32_t Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        // Cannot be mistaken for a colour, because real pixels leave the top byte zero.
        return 0xFFFFFFFFu;
    }
    // Rows follow each other without padding: at width 1024, pixel (2, 1) starts at byte 3 * (1024
    // + 2) = 3078.
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                static_cast<std::size_t>(x));
    return (std::uint32_t{pixels_[at]} << 16) | (std::uint32_t{pixels_[at + 1]} << 8) |
           pixels_[at + 2];
}

bool Screenshot::savePng(const std::string& path) const {
    if (empty()) {
        return false;
    }
    // The pixels go through a temporary PPM beside the target, which convert turns into the PNG;
    // it is removed whether or not that succeeds.
    const std::string raw = path + ".ppm";
    {
        FILE* out = std::fopen(raw.c_str(), "wb");
        if (out == nullptr) {
            return false;
        }
        std::fprintf(out, "P6\n%d %d\n255\n", width_, height_);
        std::fwrite(pixels_.data(), 1, pixels_.size(), out);
        std::fclose(out);
    }
    const bool converted = runCommand({"convert", raw, path}).status == 0;
    std::filesystem::remove(raw);
    return converted;
}

std::string windowsPath(const std::string& path) {
    // Expects an absolute path: "/opt/a.exe" becomes "Z:\opt\a.exe".
    std::string name = "Z:" + path;
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    return name;
}

WineProgram::WineProgram(const std::string& wine, const std::string& exe, const std::string& folder,
                         const std::string& logPath, const std::string& desktopSize) {
    std::vector<std::string> argv = {wine};
    if (desktopSize.empty()) {
        argv.push_back(exe);
    } else {
        // A desktop of its own each time: a new one under the name of one that is closing
        // would never show.
        static int desktops = 0;
        desktop_ = "kl720-" + std::to_string(::getpid()) + "-" + std::to_string(++desktops);
        // Wine's explorer creates the desktop and starts the program on it, so pid_ is then the
        // process started for explorer. desktopWindow later finds the desktop by this same name.
        argv.insert(argv.end(),
                    {"explorer", "/desktop=" + desktop_ + "," + desktopSize, windowsPath(exe)});
    }
    // Built before the fork, so the child has only system calls left to make before exec.
    std::vector<char*> arguments = argumentArray(argv);
    pid_ = ::fork();
    if (pid_ == 0) {
        // Opened before chdir, so a relative `logPath` counts from the caller's folder. Appending
        // keeps what earlier runs wrote.
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (log < 0 || nothing < 0 || ::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    // Only a failed fork is known here. A child that cannot set itself up or exec leaves with 127,
    // which running() later sees as an ordinary end.
    ended_ = pid_ < 0;
}

WineProgram::~WineProgram() {
    // Once the child is reaped its pid may belong to another process, so nothing is signalled
    // after ended_ is set.
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool WineProgram::running() {
    if (ended_) {
        return false;
    }
    int status = 0;
    // WNOHANG returns 0 while the child lives. A match also reaps it, so the result is remembered
    // in ended_.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
    }
    return !ended_;
}

std::optional<WindowId> WineProgram::desktopWindow() const {
    if (desktop_.empty()) {
        return std::nullopt;
    }
    const std::vector<WindowId> found = visibleWindowsNamed(desktop_ + " - Wine desktop");
    if (found.empty()) {
        return std::nullopt;
    }
    return found.front();
}

bool WineProgram::close(const WindowId& window, std::chrono::milliseconds timeout) {
    // A program that had already ended before the call gives false, the same as one that had to be
    // killed.
    if (!running()) {
        return false;
    }
    // The result is not needed: if the keys cannot be sent, the wait runs out and the kill
    // follows.
    pressKeys(window, {"alt+F4"});
    if (waitUntil([this] { return !running(); }, timeout)) {
        return true;
    }
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Keeps the destructor from signalling a pid that has just been reaped.
    ended_ = true;
    return false;
}

}  // namespace kl720::test::wine
