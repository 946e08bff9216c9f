/*
 * Moves the process into a temporary folder with COM1 linked in it, and back again at the end. The
 * current folder belongs to the whole process, so two benches must not overlap.
 */
#include "tests/windows/window_bench.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>
#include <fstream>
#include <sstream>

namespace kl720::windows::test {

WindowBench::WindowBench() {
    char buffer[4096];
    // Falls back to the root, so the destructor still has a folder to return to.
    previousFolder_ = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    if (::chdir(folder_.path().c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << folder_.path();
    }
    com1_.linkAsPort(folder_.path(), 1);
}

WindowBench::~WindowBench() {
    // Runs before the members are destroyed, so the process has left folder_ by then.
    if (::chdir(previousFolder_.c_str()) != 0) {
        ADD_FAILURE() << "cannot go back to " << previousFolder_;
    }
}

std::string WindowBench::readText(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WindowBench::writeText(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
}

bool WindowBench::exists(const std::string& name) const {
    return std::ifstream(file(name)).good();
}

bool waitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

std::string textOf(const QString& text) {
    return text.toStdString();
}

}  // namespace kl720::windows::test
