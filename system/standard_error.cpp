/*
 * Turns system error codes and malformed numbers into StandardError values with French text. The
 * functions that build an error return it and leave the throw to their caller, whereas toInteger
 * throws by itself. systemErrorText gives the bare phrase, to which fileFailure adds the full
 * stop.
 */
#include "system/standard_error.h"

#include <cerrno>
#include <charconv>
#include <cstdint>

namespace kl720 {

std::string systemErrorText(int errorCode) {
    switch (errorCode) {
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return "Accès au fichier refusé";
        case ENOSPC:
#ifdef EDQUOT  // the Windows C library has no quota code
        case EDQUOT:
#endif
        case EFBIG:
            return "Disque plein";
        case EINVAL:
        case ENAMETOOLONG:
        case EISDIR:
        case EILSEQ:
            return "Nom de fichier incorrect";
        case EMFILE:
        case ENFILE:
            return "Trop de fichiers ouverts";
        case ENOENT:
        case ENOTDIR:
            return "Fichier introuvable";
        default:
            return "Erreur E/S " + std::to_string(errorCode);
    }
}

StandardError fileFailure(int errorCode) {
    return StandardError(systemErrorText(errorCode) + ".");
}

StandardError readPastEndOfFile() {
    return StandardError("Lecture au-delà de la fin de fichier.");
}

StandardError fileTooLarge(std::uint64_t largestBytes) {
    return StandardError("Fichier trop grand (plus de " + std::to_string(largestBytes) +
                         " octets).");
}

StandardError notAnInteger(std::string_view text) {
    std::string report = "'";
    // Appending the view keeps its full length, so a zero byte inside the value does not cut the
    // report.
    report.append(text);
    report.append("' n'est pas une valeur entière correcte.");
    return StandardError(report);
}

int toInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    std::string_view number = text.substr(i);
    // from_chars takes a minus sign but no plus, so the plus is removed by hand. Without the
    // second test, "+-5" would then pass as -5.
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && number.front() == '-') {
            throw notAnInteger(text);
        }
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // The end test refuses "12a" and "12 ", where from_chars stops early without an error;
    // 2147483648 fails through error, being out of range.
    if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
        throw notAnInteger(text);
    }
    return value;
}

}  // namespace kl720
