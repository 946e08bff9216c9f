#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kl720::test {

// The columns of a run journal's line.
inline namespace journal_columns {
enum JournalField {
    kJournalStart,
    kJournalDuration,
    kJournalProgram,
    kJournalOperation,
    kJournalPort,
    kJournalSpeed,
    kJournalFile,
    kJournalSha,
    kJournalSectors,
    kJournalResult,
    kJournalStation,
    kJournalAccount,
    kJournalInstrument,
    kJournalState,
    kJournalChain,
};
}  // namespace journal_columns

// The lines of the run journal at `path` after its header, each split at its semicolons (the
// tests' lines hold no quoted field, and no `etat` holds a semicolon).
inline std::vector<std::vector<std::string>> journalRows(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ';');) {
            fields.push_back(field);
        }
        if (!line.empty() && line.back() == ';') {
            fields.emplace_back();
        }
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace kl720::test
