/*
 * Turns hexadecimal text into the byte images of the loader stages and hands them out by
 * reference. Each image is decoded on the first call of its accessor and kept in a function-local
 * static, so later calls cost nothing and the reference stays valid until the program ends. The
 * backup image is the flash image with two bytes replaced, so an edit to the flash text changes
 * both.
 */
#include "simulator/instrument/instrument_stage_images.h"

#include <cctype>
#include <stdexcept>

namespace kl720::sim {

namespace {

// Stage 1 sends 22h, takes 172 bytes into internal RAM at FB00h and jumps there.
constexpr const char* kStage1Text =
    "E6 58 22 00 E6 F1 AB 00 E6 F2 00 FB 7E B7 9A B7"
    "FE 70 A4 02 B2 FE 08 21 A0 11 9D F8 EA 00 00 FB";

// Stage 2 sets up the bus, sends 55h, then takes record frames until the end frame. The backup
// variant differs in SYSCON (offset 04h) and ADDRSEL1 (offset 0Ch).
constexpr const char* kStage2FlashText =
    "E0 05 E6 89 00 42 E6 86 01 04 E6 0C 83 00 E6 8A"
    "01 04 E6 0D 00 00 E6 8B 00 00 E6 0E 00 00 E6 8C"
    "00 00 E6 0F 00 00 B5 4A B5 B5 BB 0A E6 58 55 00"
    "BB 13 BB 30 9A 88 FC 60 9A B6 FE 70 FA 00 00 80"
    "6E 88 E6 F4 00 01 7E B7 CB 00 9A B7 FE 70 F3 F0"
    "B2 FE 7E B7 00 70 CB 00 E0 07 E0 00 BB F6 49 00"
    "2D 07 49 01 2D 15 49 02 2D 10 49 04 2D 0E CB 00"
    "BB EC F0 30 BB EA F1 30 BB E8 F1 20 BB E6 DC 05"
    "B9 01 08 11 A0 13 3D FA CB 00 BB DF F0 50 CB 00"
    "6F 88 CB 00 F6 F7 0E FE CC 00 5B 44 CC 00 F3 FC"
    "0C FE A1 C0 F7 FC B0 FE 7E B6 CB 00";

// Catches a byte lost or doubled while editing the text. A throw here leaves the caller's static
// unset, so its next call tries again.
std::vector<std::uint8_t> checkedImage(const char* text, std::size_t size) {
    std::vector<std::uint8_t> bytes = bytesFromHexText(text);
    if (bytes.size() != size) {
        throw std::logic_error("loader stage image of the wrong length");
    }
    return bytes;
}

}  // namespace

std::vector<std::uint8_t> bytesFromHexText(const char* text) {
    std::vector<std::uint8_t> bytes;
    // -1 marks that no first digit is waiting; 0 could not, being a digit value itself.
    int high = -1;
    for (const char* p = text; *p != '\0'; ++p) {
        // std::isspace and its relatives are undefined for negative values, which a plain char can
        // hold.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isspace(c)) {
            continue;
        }
        if (!std::isxdigit(c)) {
            throw std::invalid_argument(std::string("not a hexadecimal digit: ") + *p);
        }
        // For "A2" the digits give 10 and 2, so 10 * 16 + 2 = A2h is stored.
        const int value = std::isdigit(c) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (high < 0) {
            high = value;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of hexadecimal digits");
    }
    return bytes;
}

const std::vector<std::uint8_t>& stage1Image() {
    static const std::vector<std::uint8_t> image = checkedImage(kStage1Text, kStage1Size);
    return image;
}

const std::vector<std::uint8_t>& stage2FlashVariant() {
    static const std::vector<std::uint8_t> image = checkedImage(kStage2FlashText, kStage2Size);
    return image;
}

const std::vector<std::uint8_t>& stage2BackupVariant() {
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> bytes = checkedImage(kStage2FlashText, kStage2Size);
        // Words lie low byte first: 00 42 is 4200h, and becomes 04 42.
        bytes[0x04] = 0x04;  // SYSCON 4204h
        bytes[0x0C] = 0x04;  // ADDRSEL1 0004h
        return bytes;
    }();
    return image;
}

}  // namespace kl720::sim
