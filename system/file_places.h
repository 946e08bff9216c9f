#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kl720 {

// What a name whose links loop is, as a line names it.
inline constexpr std::string_view kLinksLoop = "liens symboliques en boucle";

// Where a name leads: the absolute path it names once every symbolic link on the way is followed,
// the last one too even when what it leads to is not there yet (writing through the name would
// create the file there), and "." and ".." taken where they stand once the links before them are
// followed. None when the links loop or are too many to follow.
std::optional<std::filesystem::path> placeNamed(const std::string& name);

// Whether two names lead to one file: the same file when both are there (two hard links to one
// file as well), otherwise the same place, whether or not anything is there yet. On Windows, whose
// file systems take a name in any case, places that differ only in case are one.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace kl720
