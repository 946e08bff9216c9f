#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kl720::fuzz {

// How many inputs came to each outcome, printed when the fuzzer ends: a run shows which refusals
// and which accepted paths its inputs reached, beside libFuzzer's own coverage figures.
class OutcomeCounts {
  public:
    OutcomeCounts(const char* target, std::vector<std::string> names)
        : target_(target), names_(std::move(names)), counts_(names_.size(), 0) {}
    ~OutcomeCounts() {
        std::fprintf(stderr, "%s outcomes:", target_);
        for (std::size_t i = 0; i < names_.size(); ++i) {
            std::fprintf(stderr, " %s %llu%s", names_[i].c_str(),
                         static_cast<unsigned long long>(counts_[i]),
                         i + 1 < names_.size() ? "," : "\n");
        }
    }
    OutcomeCounts(const OutcomeCounts&) = delete;
    OutcomeCounts& operator=(const OutcomeCounts&) = delete;

    void count(std::size_t outcome) { ++counts_.at(outcome); }

  private:
    const char* target_;
    std::vector<std::string> names_;
    std::vector<std::uint64_t> counts_;
};

}  // namespace kl720::fuzz
