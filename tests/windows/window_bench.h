#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "simulator/pseudo_terminal.h"
#include "tests/support/pty_peer.h"
#include "tests/support/recording_boxes.h"

namespace kl720::windows::test {

// A working folder of its own for one window: the process's current folder while the test
// lasts, with COM1 on a pseudo-terminal so that no real serial device is touched.
class WindowBench {
  public:
    WindowBench();
    ~WindowBench();

    const std::string& folder() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    std::string readText(const std::string& name) const;
    void writeText(const std::string& name, const std::string& text) const;
    bool exists(const std::string& name) const;

    sim::PseudoTerminal& com1() { return com1_; }

    // What the window showed to the operator, answered from a queue (OK once it is empty).
    kl720::test::RecordingBoxes boxes;

  private:
    kl720::test::TempFolder folder_;
    std::string previousFolder_;
    sim::PseudoTerminal com1_;
};

// Lets the event loop run until `done` holds or `limitMs` pass; returns whether it held.
bool waitUntil(const std::function<bool()>& done, int limitMs);

// The control of `window` named `name`, of kind T; fails the test when there is none.
template <typename T>
T* control(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

std::string textOf(const QString& text);

}  // namespace kl720::windows::test
