#pragma once

#include <string>

// A program ended by a signal (the desktop's logout, kill, Ctrl-C in the terminal that started
// it) runs none of its destructors, so a half-written file would stay behind. One file at a time
// can be marked to be removed if that happens; the signal then ends the program as it would have.
namespace kl720::platform {

// Installs the handlers for SIGINT, SIGTERM and SIGHUP. Programs that end their runs by their
// own steps on a signal (the console program) do not call it.
void removeMarkedFileOnTermination();

// Marks `path` in place of any file marked before. A path too long for the handler's buffer is
// not marked (the system refuses to create such a file anyway).
void markForRemovalOnTermination(const std::string& path);
// Unmarks the file: it is in its place or already removed.
void unmarkForRemovalOnTermination();

// The marked file, or null: what the handlers remove. Safe to call from a signal handler.
const char* markedPathNow();

}  // namespace kl720::platform
