#include <windows.h>

#include <climits>
#include <string>

#include "system/station_names.h"

namespace kl720::platform {

namespace {

bool isHighSurrogate(wchar_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(wchar_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Whether every surrogate of `text` stands in a pair. Windows XP takes no flag with UTF-8 that
// would refuse a lone one, so the name is checked here.
bool wellFormed(const wchar_t* text, int size) {
    for (int i = 0; i < size; ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < size && isLowSurrogate(text[i + 1])) {
            ++i;
        } else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) {
            return false;
        }
    }
    return true;
}

// A name of the system's, in UTF-16, as UTF-8; empty when it does not convert.
std::string utf8Of(const wchar_t* text, DWORD length) {
    if (length == 0 || length > INT_MAX) {
        return std::string();
    }
    const int size = static_cast<int>(length);
    if (!wellFormed(text, size)) {
        return std::string();
    }
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return std::string();
    }
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::string stationName() {
    // The NetBIOS name, as the workshop knows the computer: at most 15 characters.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &length)) {
        return std::string();
    }
    return utf8Of(name, length);
}

std::string accountName() {
    // A user name holds at most 256 characters (UNLEN), its ending zero counted apart.
    wchar_t name[257 + 1] = {};
    DWORD length = 257;
    if (!::GetUserNameW(name, &length) || length == 0) {
        return std::string();
    }
    // The length counts the ending zero.
    return utf8Of(name, length - 1);
}

}  // namespace kl720::platform
