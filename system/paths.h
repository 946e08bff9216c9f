#pragma once

#include <string>

namespace kl720 {

// The separator the platform writes between a folder and a name: "\" on Windows, "/" elsewhere.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// True for the characters that end a folder in a path: the separator, and "/" on Windows too.
constexpr bool isPathSeparator(char c) {
    return c == kPathSeparator || c == '/';
}

// `name` inside `folder`, with one separator between them.
std::string joinPath(const std::string& folder, const std::string& name);

// `file` as a full path: as it is when it is one, otherwise inside `folder`.
std::string fullPathIn(const std::string& folder, const std::string& file);

// The folder the file dialog opens in: the path with characters removed from its end until the
// last one ends a folder or only three are left ("C:\" on Windows).
std::string initialDialogFolder(const std::string& currentPath);

}  // namespace kl720
