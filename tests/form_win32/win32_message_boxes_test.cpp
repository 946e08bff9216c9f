// The operator's boxes as Win32 message boxes: caption, text with its accents, icon and buttons
// as each kind of box has them, and the answer taken from the button the operator used. A helper
// thread plays the operator: it finds the box, reads it, and answers it.

#include "form_win32/win32_message_boxes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace kl720::test {
namespace {

// What the operator saw in the box.
struct SeenBox {
    // The same struct holds what was read from the box and what a case expects, so a case lists
    // caption, text, icon and number of buttons in this order.
    std::wstring caption;
    std::wstring text;
    bool icon = false;
    int buttons = 0;
};

// Passed to findBox through EnumWindows's single parameter: the process is what to look for, the
// box is what was found, null until then.
struct Finding {
    DWORD process;
    HWND box;
};

BOOL CALLBACK findBox(HWND window, LPARAM found) {
    auto* finding = reinterpret_cast<Finding*>(found);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[32] = {};
    ::GetClassNameW(window, className, 32);
    // Message boxes are dialogs of the system class #32770. The process is compared so that
    // another program's dialog on the desktop is not taken, and the visibility so that the box is
    // not read before it is shown.
    if (process == finding->process && std::wstring(className) == L"#32770" &&
        ::IsWindowVisible(window)) {
        finding->box = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK readChild(HWND child, LPARAM seen) {
    auto* box = reinterpret_cast<SeenBox*>(seen);
    // Hidden children are passed over, so the count is of the buttons the operator can see.
    if (!::IsWindowVisible(child)) {
        return TRUE;
    }
    wchar_t className[32] = {};
    ::GetClassNameW(child, className, 32);
    const LONG style = ::GetWindowLongW(child, GWL_STYLE);
    if (std::wstring(className) == L"Button") {
        ++box->buttons;
    } else if (std::wstring(className) == L"Static" && (style & SS_TYPEMASK) == SS_ICON) {
        // The control must really hold an icon: an icon control without one does not count.
        box->icon = ::SendMessageW(child, STM_GETICON, 0, 0) != 0;
    }
    return TRUE;
}

// Waits for the process's message box, reads it, then answers it with `answer` (a button's
// identifier, or 0 to close it as its close box would).
std::thread operatorAnswering(SeenBox& seen, int answer) {
    // The thread writes to `seen` through a reference, so the caller must keep it alive and join
    // the thread before reading it. The answer is copied.
    return std::thread([&seen, answer] {
        Finding finding{::GetCurrentProcessId(), nullptr};
        // Looks every 20 milliseconds, 1000 times at most, so the wait for a box is limited to
        // about twenty seconds.
        for (int i = 0; i < 1000 && finding.box == nullptr; ++i) {
            ::Sleep(20);
            ::EnumWindows(findBox, reinterpret_cast<LPARAM>(&finding));
        }
        if (finding.box == nullptr) {
            return;
        }
        wchar_t text[512] = {};
        ::GetWindowTextW(finding.box, text, 512);
        seen.caption = text;
        ::GetDlgItemTextW(finding.box, 0xFFFF, text, 512);
        seen.text = text;
        ::EnumChildWindows(finding.box, readChild, reinterpret_cast<LPARAM>(&seen));
        // The answer is posted, not sent, so this thread does not wait for the box to deal with
        // it. The box must be read before this, since it is gone once answered.
        if (answer == 0) {
            ::PostMessageW(finding.box, WM_CLOSE, 0, 0);
        } else {
            ::PostMessageW(finding.box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        }
    });
}

struct BoxCase {
    const char* name;
    std::function<bool(MessageBoxes&)> show;  // the answer, true for the boxes without one
    // The identifier of the button to press, or 0 to close the box, as operatorAnswering takes it.
    int answer;
    SeenBox expected;
    bool expectedAnswer;
};

// Boxes that only tell something have one button and questions have two. A question has an icon
// only when it is asked with QuestionIcon::Error.
const BoxCase kCases[] = {
    {"FailureHasTheErrorIconAndOk",
     [](MessageBoxes& boxes) {
         boxes.failure("Erreur de transmission: bloc non \u00e9crit", "T\u00e9l\u00e9chargement");
         return true;
     },
     IDOK,
     {L"T\u00e9l\u00e9chargement", L"Erreur de transmission: bloc non \u00e9crit", true, 1},
     true},
    {"QuestionAnsweredOk",
     [](MessageBoxes& boxes) {
         return boxes.question("Op\u00e9ration termin\u00e9e ?", "KL720", QuestionIcon::None);
     },
     IDOK,
     {L"KL720", L"Op\u00e9ration termin\u00e9e ?", false, 2},
     true},
    {"QuestionAnsweredCancel",
     [](MessageBoxes& boxes) {
         return boxes.question("Recommencer ?", "KL720", QuestionIcon::Error);
     },
     IDCANCEL,
     {L"KL720", L"Recommencer ?", true, 2},
     false},
    {"ClosingAQuestionIsCancel",
     [](MessageBoxes& boxes) {
         // Closing the box must give the same answer as the Cancel button in the case before.
         return boxes.question("Recommencer ?", "KL720", QuestionIcon::None);
     },
     0,
     {L"KL720", L"Recommencer ?", false, 2},
     false},
    {"PlainNoticeHasNoIcon",
     [](MessageBoxes& boxes) {
         boxes.plainNotice("CreateFile failed!", "ERROR");
         return true;
     },
     IDOK,
     {L"ERROR", L"CreateFile failed!", false, 1},
     true},
    {"StandardErrorIsCaptionedWithTheApplicationTitle",
     [](MessageBoxes& boxes) {
         // This call is given no caption; the one expected is the title handed to the boxes when
         // the test builds them.
         boxes.standardError("Le fichier n'existe pas.");
         return true;
     },
     IDOK,
     {L"Sauvegarde - restitution", L"Le fichier n'existe pas.", true, 1},
     true},
};

// Lets GoogleTest print a case by its name rather than as the bytes of its strings and function.
void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.name;
}

class Win32Boxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Win32Boxes, TheBoxShowsWhatItIsGivenAndAnswersAsTheOperatorDid) {
    const BoxCase& box = GetParam();
    form_win32::Win32MessageBoxes boxes("Sauvegarde - restitution");
    SeenBox seen;
    // The operator must be at work before the box opens, because show does not return until the
    // box has been answered.
    std::thread operatorThread = operatorAnswering(seen, box.answer);
    const bool answer = box.show(boxes);
    // After the join the helper has finished writing, so `seen` can be read without a lock.
    operatorThread.join();
    EXPECT_EQ(seen.caption, box.expected.caption);
    EXPECT_EQ(seen.text, box.expected.text);
    EXPECT_EQ(seen.icon, box.expected.icon);
    EXPECT_EQ(seen.buttons, box.expected.buttons);
    EXPECT_EQ(answer, box.expectedAnswer);
}

// Each case's name ends its test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryKind, Win32Boxes, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kl720::test
