// The file-open dialog: it opens in the folder of the current file, takes a name that does not
// exist yet and adds the default extension to it, and gives the path in UTF-8 with its accents.
// A helper thread plays the operator: it types the name into the dialog and presses Open, or
// cancels.

#include "form_win32/file_dialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "tests/form_win32/form_harness.h"

namespace kl720::test {
namespace {

// Filled in by the two enumeration callbacks through their LPARAM; a null handle means not found
// yet.
struct Dialog {
    HWND window = nullptr;
    HWND nameField = nullptr;
};

// Returning FALSE ends the enumeration, so the first visible Edit control is kept.
BOOL CALLBACK findNameField(HWND child, LPARAM found) {
    auto* dialog = reinterpret_cast<Dialog*>(found);
    wchar_t className[32] = {};
    ::GetClassNameW(child, className, 32);
    if (std::wstring(className) == L"Edit" && ::IsWindowVisible(child)) {
        dialog->nameField = child;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK findDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[32] = {};
    ::GetClassNameW(window, className, 32);
    // #32770 is the window class of Windows dialogs in general, so the process id is needed to
    // pass over those of other programs.
    if (process == ::GetCurrentProcessId() && std::wstring(className) == L"#32770" &&
        ::IsWindowVisible(window)) {
        reinterpret_cast<Dialog*>(found)->window = window;
        return FALSE;
    }
    return TRUE;
}

// Waits for the dialog; types `name` and presses Open, or with an empty name cancels.
std::thread operatorChoosing(std::wstring name) {
    return std::thread([name] {
        Dialog dialog;
        // Up to 1000 rounds of 20 ms, about 20 seconds. The loop goes on until the name field is
        // found, as the dialog's window can be there before its controls.
        for (int i = 0; i < 1000 && dialog.nameField == nullptr; ++i) {
            ::Sleep(20);
            // Starts each round afresh, so that no handle from an earlier look is kept.
            dialog = {};
            ::EnumWindows(findDialog, reinterpret_cast<LPARAM>(&dialog));
            if (dialog.window != nullptr) {
                ::EnumChildWindows(dialog.window, findNameField, reinterpret_cast<LPARAM>(&dialog));
            }
        }
        if (dialog.window == nullptr) {
            return;
        }
        // Both ways end with a posted command, which does not wait for the dialog to close. The
        // name is sent instead, so it is in the field before the command is handled.
        if (name.empty()) {
            ::PostMessageW(dialog.window, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        ::SendMessageW(dialog.nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        ::PostMessageW(dialog.window, WM_COMMAND, IDOK, 0);
    });
}

class Win32FileDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t temporary[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, temporary);
        // The accents and the space make the path a test of the UTF-8 conversion, and the process
        // id keeps runs at the same time apart.
        folder_ = std::wstring(temporary) + L"kl720 t\u00e9l\u00e9chargement " +
                  std::to_wstring(::GetCurrentProcessId());
        ::CreateDirectoryW(folder_.c_str(), nullptr);
    }
    // RemoveDirectoryW removes only an empty folder, so a test that creates a file here must
    // delete it itself.
    void TearDown() override { ::RemoveDirectoryW(folder_.c_str()); }

    std::string folderUtf8() const {
        const int length =
            ::WideCharToMultiByte(CP_UTF8, 0, folder_.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<std::size_t>(length), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, folder_.c_str(), -1, utf8.data(), length, nullptr,
                              nullptr);
        // With a length of -1 the conversion counts the closing null too: "ab" gives 3, and
        // dropping the last character leaves 2.
        utf8.pop_back();
        return utf8;
    }

    std::wstring folder_;
};

TEST_F(Win32FileDialog, ANewNameInTheCurrentFilesFolderTakesTheDefaultExtension) {
    // Started first because chooseFile does not return until the dialog is closed.
    std::thread operatorThread = operatorChoosing(L"nouvelle sauvegarde");
    const auto chosen =
        form_win32::chooseFile(nullptr, {"(*.sav)", "sav"}, folderUtf8() + "\\KL720.sav");
    operatorThread.join();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, folderUtf8() + "\\nouvelle sauvegarde.sav");
}

TEST_F(Win32FileDialog, CancellingGivesNothing) {
    std::thread operatorThread = operatorChoosing(L"");
    const auto chosen =
        form_win32::chooseFile(nullptr, {"(*.h86)", "h86"}, folderUtf8() + "\\a.h86");
    operatorThread.join();
    EXPECT_FALSE(chosen.has_value());
}

TEST(Win32FileFilter, TheFilterDescribesItselfAndListsThePatternsInItsBrackets) {
    const std::wstring list = form_win32::filterList({"(*.h86)", "h86"});
    // The length is given because the text holds nulls: 7 characters and a null, 5 characters and
    // a null, then the null that ends the list, 15 in all.
    EXPECT_EQ(list, std::wstring(L"(*.h86)\0*.h86\0\0", 15));
}

}  // namespace
}  // namespace kl720::test
