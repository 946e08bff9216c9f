#pragma once

#include <ostream>

#include "console/terminal/screen.h"

namespace kl720 {

// The screen of one run on the console's own streams: standard output for what a person follows,
// standard error for the reports.
class StreamScreen final : public Screen {
  public:
    StreamScreen(std::ostream& out, std::ostream& err, bool terminal, bool quiet)
        : Screen(terminal, quiet), out_(out), err_(err) {}
    ~StreamScreen() override { endBar(); }

  protected:
    void putLine(Channel channel, std::string_view text) override;
    void putBar(const ProgressReading& reading) override;
    void putBarEnd() override;
    void putPrompt(std::string_view text) override;

  private:
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace kl720
