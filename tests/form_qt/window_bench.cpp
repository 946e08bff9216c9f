/*
 * Gives the window tests a private working folder with a simulated COM1, and stands in for the
 * operator in selectors and file dialogs. Waiting is done by running Qt's event loop, so timers
 * and calls handed to the GUI thread go on meanwhile.
 */
#include "tests/form_qt/window_bench.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <future>
#include <sstream>

namespace kl720::form_qt::test {

WindowBench::WindowBench() {
    char buffer[4096];
    previousFolder_ = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    if (::chdir(folder_.path().c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << folder_.path();
    }
    com1_.linkAsPort(folder_.path(), 1);
}

// Leaves the folder before the members, folder_ among them, are destroyed.
WindowBench::~WindowBench() {
    if (::chdir(previousFolder_.c_str()) != 0) {
        ADD_FAILURE() << "cannot go back to " << previousFolder_;
    }
}

// A missing file reads as empty text, just like an empty one; exists tells them apart.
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
    // The loop sleeps until an event comes (a run's display call wakes it at once); the timer
    // makes it look again now and then.
    QTimer lookAgain;
    lookAgain.start(5);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool endsWithoutTheGuiThread(const std::function<void()>& work) {
    auto ended = std::async(std::launch::async, work);
    const auto over = [&] {
        return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    if (ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready) {
        return true;
    }
    // The future's destructor waits for the work, so work needing the GUI thread must get its
    // events here first, or that wait would block it.
    waitUntil(over, 60000);
    return false;
}

std::string textOf(const QString& text) {
    return text.toStdString();
}

void pick(QComboBox& selector, const QString& item) {
    const int index = selector.findText(item);
    ASSERT_GE(index, 0) << item.toStdString();
    selector.setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for the user's own picks.
    emit selector.activated(index);
}

void typeFileName(QFileDialog& dialog, const QString& name) {
    // This field belongs to Qt's own file dialog; a native one has no such child.
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
}

void whenFileDialogShows(std::function<void(QFileDialog&)> answer) {
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll, answer = std::move(answer)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        // Stopped before answering, so that events run by the answer cannot call it again.
        poll->stop();
        // Deleted later because this lambda is still running from the timer's signal.
        poll->deleteLater();
        answer(*dialog);
    });
    poll->start(5);
}

}  // namespace kl720::form_qt::test
