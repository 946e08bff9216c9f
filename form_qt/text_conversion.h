#pragma once

#include <QString>
#include <string_view>

// The forms and the files speak UTF-8; every text that reaches a Qt widget goes through here, so
// that no accent is read in the locale's encoding.
namespace kl720::form_qt {

inline QString qtText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace kl720::form_qt
