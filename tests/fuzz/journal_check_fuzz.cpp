// kl720 journal's reading of a journal. Input: the file's bytes. Whatever they are, the check
// ends with one verdict: the chain holds, it breaks at a line of the file with a reason, or the
// file is no journal with a reason; every line it hands on has the header's columns.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "journal/journal_check.h"
#include "journal/journal_summary.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/fuzz_counts.h"

using kl720::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kl720::fuzz::OutcomeCounts counts("journal_check", {"holds", "breaks", "no journal"});
    // fmemopen takes no empty buffer: an empty file is one byte, read before the check.
    static std::uint8_t none = 0;
    std::uint8_t* bytes = size == 0 ? &none : const_cast<std::uint8_t*>(data);
    std::FILE* file = fmemopen(bytes, size == 0 ? 1 : size, "rb");
    require(file != nullptr, "the bytes open as a file");
    if (size == 0) {
        std::fgetc(file);
    }
    kl720::JournalSummary summary;
    kl720::JournalReader reader(file);
    std::size_t handed = 0;
    const kl720::ChainCheck check =
        kl720::checkJournalChain(reader, [&](const std::vector<std::string>& fields) {
            require(fields.size() == kl720::kJournalColumns, "a run's line has every column");
            summary.take(fields);
            ++handed;
        });
    std::fclose(file);
    require(handed <= check.runs, "no more lines handed on than read");
    switch (check.verdict) {
        case kl720::ChainVerdict::Holds:
            counts.count(0);
            require(handed == check.runs, "a chain that holds hands on every line");
            break;
        case kl720::ChainVerdict::Breaks:
            counts.count(1);
            require(check.brokenLine >= 1 && !check.why.empty(), "a break names its line");
            break;
        case kl720::ChainVerdict::NotAJournal:
            counts.count(2);
            require(!check.why.empty(), "a file that is no journal is told why");
            break;
    }
    for (const auto& history : summary.needingAnotherRun()) {
        require(!history.identity.empty(), "an instrument to take up again has its identity");
    }
    return 0;
}
