#pragma once

#include <cstddef>
#include <string>

// A program ended by a signal (the desktop's logout, kill, Ctrl-C in the terminal that started
// it) runs none of its destructors, so a half-written file would stay behind. Each file being
// written can be marked to be removed if that happens, from any thread and up to
// kMostMarkedFiles at once (a bench backs up one image per instrument); the signal then ends the
// program as it would have.
namespace kl720::platform {

inline constexpr std::size_t kMostMarkedFiles = 32;

// Installs the handlers for SIGINT, SIGTERM and SIGHUP. Programs that end their runs by their
// own steps on a signal (the console program) do not call it.
void removeMarkedFileOnTermination();

// One file marked for removal while it lives: the writer of that file holds it and drops it once
// the file is in its place or removed. A path too long for the handler's buffers, or one more than
// kMostMarkedFiles at once, is not marked (the system refuses to create such a long name anyway).
class RemovalMark {
  public:
    RemovalMark() = default;
    explicit RemovalMark(const std::string& path);
    ~RemovalMark() { drop(); }
    RemovalMark(RemovalMark&& other) noexcept;
    RemovalMark& operator=(RemovalMark&& other) noexcept;
    RemovalMark(const RemovalMark&) = delete;
    RemovalMark& operator=(const RemovalMark&) = delete;

    bool held() const { return slot_ >= 0; }
    void drop();

  private:
    int slot_ = -1;
};

// Calls `visit` with each marked path; what the handlers remove. Safe to call from a signal
// handler when `visit` is.
void forEachMarkedPath(void (*visit)(const char* path));

}  // namespace kl720::platform
