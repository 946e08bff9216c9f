#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "simulator/instrument/instrument.h"

namespace kl720::sim {

// The instruments of one simulator run, side by side as on a bench: each on its own
// pseudo-terminal and thread, each linked as its own port in one folder, the first as
// `folder`/COM`firstPort` and every next one as the port after it. The links go with the bench.
class Bench {
  public:
    // Refuses, as checkReplaceableByLink does, when something other than a symbolic link is in
    // the way of any of the links, before it makes any instrument or opens any file.
    Bench(const std::string& folder, int firstPort, const std::vector<InstrumentConfig>& configs);
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    std::size_t size() const { return instruments_.size(); }
    int portOf(std::size_t index) const { return firstPort_ + static_cast<int>(index); }
    const Instrument& instrument(std::size_t index) const { return *instruments_.at(index); }

    void start();
    void stop();
    // Every instrument back to the ROM loader, as when the bench's supply is switched off and on.
    void powerCycle();

  private:
    int firstPort_;
    std::vector<std::unique_ptr<Instrument>> instruments_;
};

}  // namespace kl720::sim
