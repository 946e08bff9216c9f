/*
 * Turns the calls on a box into lines on standard output, flushed one by one so that they show in
 * order even if the run stops later.
 */
#include "doubles/printing_boxes.h"

#include <cstdio>
#include <utility>

namespace kl720::test {

namespace {

void print(std::string_view before, std::string_view caption, std::string_view text) {
    // A string_view need not end in a null, so each goes out with its length: failure("x", "y")
    // prints "(bip) [erreur] y: x -> OK".
    std::printf("%.*s %.*s: %.*s -> OK\n", static_cast<int>(before.size()), before.data(),
                static_cast<int>(caption.size()), caption.data(), static_cast<int>(text.size()),
                text.data());
    std::fflush(stdout);
}

}  // namespace

PrintingBoxes::PrintingBoxes(std::string title) : title_(std::move(title)) {}

void PrintingBoxes::beep() {
    std::printf("(bip)\n");
    std::fflush(stdout);
}

void PrintingBoxes::failure(std::string_view text, std::string_view caption) {
    print("(bip) [erreur]", caption, text);
}

bool PrintingBoxes::question(std::string_view text, std::string_view caption, QuestionIcon) {
    print("(bip) [question]", caption, text);
    return true;
}

void PrintingBoxes::plainNotice(std::string_view text, std::string_view caption) {
    print("[message]", caption, text);
}

void PrintingBoxes::standardError(std::string_view text) {
    print("[erreur]", title_, text);
}

}  // namespace kl720::test
