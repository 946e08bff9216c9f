#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kl720 {

// A file or number failure that ends the handler it happens in. The window shows its text in the
// standard error report, captioned with the application title. The text ends with its full stop.
class StandardError : public std::runtime_error {
  public:
    explicit StandardError(const std::string& text) : std::runtime_error(text), text_(text) {}
    // The whole text: an offending value may hold a zero byte, where what() would end.
    std::string text() const { return text_; }

  private:
    std::string text_;
};

// The system's French text for an operating-system error code, without the full stop.
std::string systemErrorText(int errorCode);

StandardError fileFailure(int errorCode);
StandardError readPastEndOfFile();
// A file that a run would have to hold whole, larger than it may be.
StandardError fileTooLarge(std::uint64_t largestBytes);
StandardError notAnInteger(std::string_view text);

// Decimal text to a signed 32-bit integer: blanks before it, an optional sign, then digits only.
int toInteger(std::string_view text);

}  // namespace kl720
