// The GUI thread's contract on Win32: changes posted from a worker are applied in order, each
// state that must be seen painted before the next; calls from a worker run on the GUI thread
// and wait; the operator's input and close request are dropped while a run lasts; a run's boxes
// are shown on the GUI thread once everything the run showed before is on the screen.

#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "form/flash_form_table.h"
#include "system/standard_error.h"
#include "tests/form_win32/form_harness.h"

namespace kl720::test {
namespace {

using form::ControlChange;
using form::Painting;

// The texts a control had each time it was painted, recorded by a subclass of its window.
class PaintLog {
  public:
    explicit PaintLog(HWND control) : control_(control) {
        ::SetWindowSubclass(control_, &PaintLog::procedure, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~PaintLog() { ::RemoveWindowSubclass(control_, &PaintLog::procedure, 1); }

    std::vector<std::wstring> painted;

  private:
    static LRESULT CALLBACK procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR self) {
        if (message == WM_PAINT) {
            reinterpret_cast<PaintLog*>(self)->painted.push_back(textOf(handle));
        }
        return ::DefSubclassProc(handle, message, wParam, lParam);
    }

    HWND control_;
};

// Whether `wanted` comes in `log` in its order, other entries between them allowed.
bool inOrder(const std::vector<std::wstring>& log, const std::vector<std::wstring>& wanted) {
    std::size_t next = 0;
    for (const std::wstring& entry : log) {
        if (next < wanted.size() && entry == wanted[next]) {
            ++next;
        }
    }
    return next == wanted.size();
}

class Win32WindowThread : public ::testing::Test {
  protected:
    FormHarness harness{form::flashFormTable(), kFlashTerminalProfile};
    const DWORD guiThread = ::GetCurrentThreadId();
};

TEST_F(Win32WindowThread, ChangesPostedByARunAreAppliedInOrderEachPhasePainted) {
    PaintLog log(harness.handle("Lb_etat_boot"));
    const std::vector<std::string> phases = {"Connexion", "Envoi du moniteur",
                                             "Attente r\u00e9ponse", "Termin\u00e9"};
    std::vector<std::wstring> shown;
    for (const std::string& phase : phases) {
        shown.push_back(utf16(phase));
    }
    harness.thread.startRun([&] {
        // Straight after one another, faster than any frame: each must still be seen.
        for (const std::string& phase : phases) {
            harness.thread.post("Lb_etat_boot", Painting::EveryState,
                                ControlChange::statusOf(phase, kLightGreen));
        }
        for (int percent = 0; percent <= 100; ++percent) {
            harness.thread.post("Gauge1", Painting::Newest, ControlChange::percentOf(percent));
        }
        harness.thread.post("Lb_adresse_ecrit", Painting::Newest, ControlChange::textOf("1F000"));
    });
    harness.thread.waitForRunEnd();
    ASSERT_TRUE(harness.pumpUntil(
        [&] { return !log.painted.empty() && log.painted.back() == shown.back(); }));
    EXPECT_TRUE(inOrder(log.painted, shown)) << log.painted.size() << " paints";
    EXPECT_EQ(textOf(harness.handle("Gauge1")), L"100%");
    EXPECT_EQ(textOf(harness.handle("Lb_adresse_ecrit")), L"1F000");
    EXPECT_FALSE(harness.thread.busy());
}

// Nothing of a minimized window can be seen: what a run shows waits, and the first frame after
// the window comes back shows it.
TEST_F(Win32WindowThread, AMinimizedWindowShowsWhatTheRunShowedOnceItComesBack) {
    HWND window = harness.window.handle();
    HWND address = harness.handle("Lb_adresse_ecrit");
    ::ShowWindow(window, SW_SHOWMINNOACTIVE);
    harness.pump();
    ASSERT_TRUE(::IsIconic(window));
    std::atomic<bool> posted{false};
    std::atomic<bool> release{false};
    harness.thread.startRun([&] {
        for (int n = 0; n < 1000; ++n) {
            harness.thread.post("Lb_adresse_ecrit", Painting::Newest,
                                ControlChange::textOf(std::to_string(n)));
        }
        posted = true;
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Several frames of the screen go by.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    ASSERT_TRUE(
        harness.pumpUntil([&] { return posted && std::chrono::steady_clock::now() >= until; }));
    EXPECT_EQ(textOf(address), L"adresse") << "applied while minimized";

    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(harness.pumpUntil([&] { return textOf(address) == L"999"; }));
    release = true;
    harness.thread.waitForRunEnd();
}

// A run's address label, on the form's own ground, keeps its size when the next text is narrower
// (moving a window at each frame costs more than its paint); the form's own texts size it exactly.
TEST_F(Win32WindowThread, ARunsNarrowerTextKeepsTheLabelsSize) {
    HWND address = harness.handle("Lb_adresse_ecrit");
    const auto widthOf = [](HWND label) {
        const RECT place = placeOf(label);
        return place.right - place.left;
    };
    harness.thread.startRun([&] {
        harness.thread.post("Lb_adresse_ecrit", Painting::Newest, ControlChange::textOf("FFFFF"));
    });
    harness.thread.waitForRunEnd();
    const int wide = widthOf(address);
    harness.thread.startRun([&] {
        harness.thread.post("Lb_adresse_ecrit", Painting::Newest, ControlChange::textOf("1"));
    });
    harness.thread.waitForRunEnd();
    EXPECT_EQ(textOf(address), L"1");
    EXPECT_EQ(widthOf(address), wide);

    harness.view.showText("Lb_adresse_ecrit", "2");
    EXPECT_LT(widthOf(address), wide);
}

TEST_F(Win32WindowThread, ChangesPostedFromAThreadOutsideARunAreAppliedToo) {
    std::thread worker([&] {
        for (int i = 0; i < 30; ++i) {
            harness.thread.post("Label2", Painting::Newest,
                                ControlChange::textOf(std::to_string(i)));
        }
        harness.thread.post("Port", Painting::Newest, ControlChange::enabledOf(false));
    });
    worker.join();
    ASSERT_TRUE(harness.pumpUntil([&] { return textOf(harness.handle("Label2")) == L"29"; }));
    EXPECT_FALSE(::IsWindowEnabled(harness.handle("Port")));
}

TEST_F(Win32WindowThread, CallAndWaitRunsTheCallOnTheGuiThreadBeforeItReturns) {
    DWORD ranOn = 0;
    std::string shownThen;
    bool threw = false;
    harness.thread.startRun([&] {
        harness.thread.callAndWait([&] {
            ranOn = ::GetCurrentThreadId();
            harness.view.showInSelector("Port", "COM3", 2);
        });
        // The call has run: what it showed is there to read.
        harness.thread.callAndWait([&] { shownThen = harness.view.selectorText("Port"); });
        try {
            harness.thread.callAndWait([] { throw std::runtime_error("refused"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
    });
    harness.thread.waitForRunEnd();
    EXPECT_EQ(ranOn, guiThread);
    EXPECT_EQ(shownThen, "COM3");
    EXPECT_TRUE(threw);
}

TEST_F(Win32WindowThread, CallAndWaitOnTheGuiThreadRunsAtOnce) {
    bool ran = false;
    harness.thread.callAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// The operator's ways of acting on the window, as the desktop queues them.
void operate(FormHarness& harness) {
    HWND button = harness.handle("Button1");
    ::PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    HWND box = harness.handle("Chb_eff_sauv_base");
    ::PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    ::PostMessageW(box, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    ::PostMessageW(harness.handle("Port"), WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageW(harness.handle("Port"), WM_KEYUP, VK_DOWN, 0);
    harness.pump();
}

TEST_F(Win32WindowThread, TheOperatorsInputAndCloseAreDroppedWhileARunLasts) {
    std::atomic<bool> release{false};
    harness.thread.startRun([&] {
        while (!release.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    ASSERT_TRUE(harness.thread.busy());
    operate(harness);
    ::SendMessageW(harness.window.handle(), WM_CLOSE, 0, 0);
    ::SendMessageW(harness.window.handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    ::SendMessageW(harness.window.handle(), WM_COMMAND, MAKEWPARAM(0x2000, 0), 0);
    harness.pump();
    EXPECT_TRUE(harness.logic.events.empty());
    EXPECT_TRUE(::IsWindow(harness.window.handle()));
    // The controls themselves took nothing either: no box ticked, no port picked.
    EXPECT_EQ(::SendMessageW(harness.handle("Chb_eff_sauv_base"), BM_GETCHECK, 0, 0),
              BST_UNCHECKED);
    EXPECT_EQ(::SendMessageW(harness.handle("Port"), CB_GETCURSEL, 0, 0), CB_ERR);
    // Starting another run while one lasts does nothing.
    bool secondRan = false;
    harness.thread.startRun([&] { secondRan = true; });
    release = true;
    harness.thread.waitForRunEnd();
    EXPECT_FALSE(harness.thread.busy());
    EXPECT_FALSE(secondRan);

    // The same input once the run has ended reaches the logic.
    operate(harness);
    EXPECT_EQ(harness.logic.events,
              (std::vector<std::string>{"clicked Button1", "ticked Chb_eff_sauv_base 1",
                                        "picked Port 0"}));
}

TEST_F(Win32WindowThread, ARunsBoxIsShownOnTheGuiThreadAfterWhatTheRunShowedIsPainted) {
    HWND status = harness.handle("Lb_etat_flash");
    std::wstring statusWhenAsked;
    BOOL statusUnpainted = TRUE;
    harness.boxes.onShow = [&] {
        statusWhenAsked = textOf(status);
        RECT pending{};
        statusUnpainted = ::GetUpdateRect(status, &pending, FALSE);
    };
    harness.boxes.answers = {false, true};
    std::vector<bool> answers;
    harness.thread.startRun([&] {
        harness.thread.post("Lb_etat_flash", Painting::EveryState,
                            ControlChange::statusOf("Effacement", kLightYellow));
        answers.push_back(
            harness.thread.runBoxes().question("Continuer ?", "Flash", QuestionIcon::None));
        answers.push_back(
            harness.thread.runBoxes().question("Encore ?", "Flash", QuestionIcon::Error));
        harness.thread.runBoxes().failure("Echec", "Flash");
    });
    harness.thread.waitForRunEnd();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    ASSERT_EQ(harness.boxes.shown.size(), 3u);
    EXPECT_EQ(harness.boxes.shown[0].text, "Continuer ?");
    EXPECT_FALSE(harness.boxes.shown[0].errorIcon);
    EXPECT_TRUE(harness.boxes.shown[1].errorIcon);
    EXPECT_EQ(harness.boxes.shown[2].kind, "failure");
    EXPECT_EQ(harness.boxes.threads, (std::vector<DWORD>(3, guiThread)));
    EXPECT_EQ(statusWhenAsked, L"Effacement");
    EXPECT_FALSE(statusUnpainted);
}

TEST_F(Win32WindowThread, AFileFailureThatEndsARunIsTheStandardErrorBox) {
    harness.thread.startRun([] { throw StandardError("Le fichier est introuvable."); });
    harness.thread.waitForRunEnd();
    ASSERT_EQ(harness.boxes.shown.size(), 1u);
    EXPECT_EQ(harness.boxes.shown[0].kind, "standard error");
    EXPECT_EQ(harness.boxes.shown[0].text, "Le fichier est introuvable.");
    EXPECT_EQ(harness.boxes.threads, (std::vector<DWORD>{guiThread}));
}

}  // namespace
}  // namespace kl720::test
