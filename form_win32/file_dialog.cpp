#include "form_win32/file_dialog.h"

#include <commdlg.h>

#include <string_view>
#include <vector>

#include "form_win32/text_conversion.h"
#include "system/paths.h"

namespace kl720::form_win32 {

namespace {

// Room for the longest path the "W" calls take.
constexpr std::size_t kPathRoom = 32768;

}  // namespace

std::wstring filterList(const form::FileChoice& choice) {
    const std::wstring described = wideText(choice.filter);
    std::wstring patterns = described;
    const auto open = described.find(L'(');
    const auto close = described.find(L')', open == std::wstring::npos ? 0 : open);
    if (open != std::wstring::npos && close != std::wstring::npos) {
        patterns = described.substr(open + 1, close - open - 1);
    }
    std::wstring list = described;
    list.push_back(L'\0');
    list += patterns;
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

std::optional<std::string> chooseFile(HWND owner, const form::FileChoice& choice,
                                      const std::string& currentPath) {
    const std::wstring filters = filterList(choice);
    const std::wstring folder = wideText(initialDialogFolder(currentPath));
    const std::wstring extension = wideText(choice.defaultExtension);
    std::vector<wchar_t> chosen(kPathRoom, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filters.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen.data();
    dialog.nMaxFile = static_cast<DWORD>(chosen.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    // No OFN_FILEMUSTEXIST: the operator may name a file that is still to be made. The working
    // folder stays the program's, where its settings files are.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
    if (!::GetOpenFileNameW(&dialog)) {
        return std::nullopt;
    }
    // Some systems leave a typed name that does not exist without the default extension.
    std::wstring path = chosen.data();
    const auto nameStart = path.find_last_of(L"\\/");
    const std::wstring_view name =
        std::wstring_view(path).substr(nameStart == std::wstring::npos ? 0 : nameStart + 1);
    if (!extension.empty() && !name.empty() && name.find(L'.') == std::wstring_view::npos) {
        path += L'.';
        path += extension;
    }
    return utf8Text(path);
}

}  // namespace kl720::form_win32
