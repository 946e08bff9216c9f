/*
 * Builds the start description from two environment variables, dropping the notice unless the
 * start flag is exactly "1".
 */
#include "system/menu_start.h"

#include <cstdlib>
#include <string_view>

namespace kl720 {

namespace {

constexpr std::size_t kMostNoticeBytes = 4096;

}  // namespace

MenuStart menuStartFromEnvironment() {
    MenuStart start;
    const char* menu = std::getenv("KL720_MENU_START");
    start.fromMenu = menu != nullptr && std::string_view(menu) == "1";
    const char* notice = std::getenv("KL720_MENU_NOTICE");
    if (!start.fromMenu || notice == nullptr) {
        return start;
    }
    start.notice = std::string_view(notice).substr(0, kMostNoticeBytes);
    for (char& c : start.notice) {
        // Without the cast, bytes from 0x80 up, as in UTF-8 accents, would be negative where char
        // is signed and be blanked.
        if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)) {
            c = ' ';
        }
    }
    return start;
}

}  // namespace kl720
