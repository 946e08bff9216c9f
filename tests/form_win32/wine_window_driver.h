#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Windows programs under Wine on an X display, driven from Linux as an operator drives them: the
// top-level windows found by their X name (the window's caption), keys sent to the focused window,
// clicks by screen position, and the screen read back as pixels.

namespace kl720::test::wine {

// A command's exit status and what it printed on standard output.
struct CommandResult {
    int status = -1;
    std::string out;
};

// Runs `argv` (argv[0] looked up in PATH) and waits for it to end.
CommandResult runCommand(const std::vector<std::string>& argv);

// Calls `done` every few milliseconds until it holds or `timeout` passes; returns whether it held.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A window's place on the screen.
struct Geometry {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

using WindowId = std::string;

// The mapped top-level windows whose name is exactly `name`.
std::vector<WindowId> visibleWindowsNamed(const std::string& name);
// The names of every mapped window that has one.
std::vector<std::string> visibleWindowNames();
std::optional<Geometry> geometryOf(const WindowId& window);

// Gives `window` the keyboard focus, then sends the keys (xdotool key names, e.g. "Return").
bool pressKeys(const WindowId& window, const std::vector<std::string>& keys);
// A left click at a screen position.
bool clickAt(int x, int y);

// The whole screen, pixel by pixel.
class Screenshot {
  public:
    // Reads the screen of the display; empty when it cannot.
    static Screenshot ofScreen();

    bool empty() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const;
    bool operator==(const Screenshot& other) const = default;
    // Writes a PNG picture of it; returns whether it did.
    bool savePng(const std::string& path) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;  // RGB rows
};

// A Windows program started under Wine in a working folder. Ended when destroyed: closed as the
// operator closes it (Alt+F4 to its window), killed if it lingers.
class WineProgram {
  public:
    // `wine` and `exe` are Linux paths; on a Wine desktop of `desktopSize` ("1024x768") when
    // given, each top-level window its own X window otherwise. Output goes to `logPath`.
    WineProgram(const std::string& wine, const std::string& exe, const std::string& folder,
                const std::string& logPath, const std::string& desktopSize = "");
    ~WineProgram();
    WineProgram(const WineProgram&) = delete;
    WineProgram& operator=(const WineProgram&) = delete;

    bool running();
    // The X window of the program's Wine desktop, when it runs on one that shows.
    std::optional<WindowId> desktopWindow() const;
    // Alt+F4 to `window`, then up to `timeout` for the program to end; killed after that.
    // Returns whether it ended by itself.
    bool close(const WindowId& window, std::chrono::milliseconds timeout);

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
    std::string desktop_;
};

// `path` as a Windows program under Wine names it: on the drive Z:, which is /.
std::string windowsPath(const std::string& path);

}  // namespace kl720::test::wine
