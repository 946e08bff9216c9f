#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "doubles/recording_boxes.h"
#include "form_qt/on_gui_thread.h"
#include "simulator/pty/pseudo_terminal.h"
#include "tests/support/pty_peer.h"

namespace kl720::form_qt::test {

// Recorded boxes, with a hook that runs as each one comes up (the window as it was then).
class ScriptedBoxes : public kl720::test::RecordingBoxes {
  public:
    void failure(std::string_view text, std::string_view caption) override {
        RecordingBoxes::failure(text, caption);
        shownNow();
    }
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        const bool answer = RecordingBoxes::question(text, caption, icon);
        shownNow();
        return answer;
    }
    void plainNotice(std::string_view text, std::string_view caption) override {
        RecordingBoxes::plainNotice(text, caption);
        shownNow();
    }
    void standardError(std::string_view text) override {
        RecordingBoxes::standardError(text);
        shownNow();
    }

    std::function<void()> onShown;

  private:
    void shownNow() {
        if (onShown) {
            onShown();
        }
    }
};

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
    ScriptedBoxes boxes;

  private:
    kl720::test::TempFolder folder_;
    std::string previousFolder_;
    sim::PseudoTerminal com1_;
};

// Lets the event loop run until `done` holds or `limitMs` pass; returns whether it held.
bool waitUntil(const std::function<bool()>& done, int limitMs);

// Runs `work` on a thread of its own while the GUI thread runs no event: true when it ended so,
// which it cannot when anything in it waits for the GUI thread. When it did not, the event loop
// runs until it has ended.
bool endsWithoutTheGuiThread(const std::function<void()>& work);

// The control of `window` named `name`, of kind T; fails the test when there is none.
template <typename T>
T* control(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

std::string textOf(const QString& text);

// Runs `call` on the GUI thread through Qt's event loop and waits for it: the hand-over the Qt
// window gives its run's boxes.
inline void handedToTheGuiThread(const std::function<void()>& call) {
    onGuiThread(call);
}

// The operator picks `item` in a pick-only list, as a click in its drop-down list does.
void pick(QComboBox& selector, const QString& item);

// Types a file name into the dialog and presses Enter, as the operator does.
void typeFileName(QFileDialog& dialog, const QString& name);

// Hands the next file dialog to `answer` once it is up; `answer` accepts or rejects it.
void whenFileDialogShows(std::function<void(QFileDialog&)> answer);

}  // namespace kl720::form_qt::test
