#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_reader.h"

namespace kl720 {

// The header of the journals of earlier versions, which had no chain.
inline constexpr std::string_view kEarlierJournalHeader =
    "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat";

// The columns of a journal's line, in the header's order.
enum JournalColumn : std::size_t {
    kColumnStart,
    kColumnDuration,
    kColumnProgram,
    kColumnOperation,
    kColumnPort,
    kColumnSpeed,
    kColumnFile,
    kColumnSha256,
    kColumnSectors,
    kColumnResult,
    kColumnStation,
    kColumnAccount,
    kColumnInstrument,
    kColumnState,
    kColumnChain,
    kJournalColumns,
};

enum class ChainVerdict { Holds, Breaks, NotAJournal };

// What the check of a journal's chain found.
struct ChainCheck {
    ChainVerdict verdict = ChainVerdict::Holds;
    std::size_t runs = 0;        // the lines of runs after the header
    std::size_t brokenLine = 0;  // Breaks: the file's line where the chain first breaks
    std::string why;             // Breaks: what broke it there; NotAJournal: why it is none
};

// Reads the journal from `reader` and checks its chain, line by line from the header: every line
// whole, with its fields written as the programs write them, and its `chaine` following from the
// line before it (journal_chain.h). The first line that breaks the chain is named with what can
// have broken it: the file written again by another program (CR LF line ends, the byte-order mark
// gone, fields quoted otherwise), a line inserted (the line after it follows from the one before
// it), a line edited or one removed just before it (the line after it follows from it: the chain
// cannot tell these two apart). Every line of a run that has the header's columns is handed to
// `eachRun`, in the file's order, before and after a break. Throws StandardError when the file
// cannot be read.
ChainCheck checkJournalChain(JournalReader& reader,
                             const std::function<void(const std::vector<std::string>&)>& eachRun);

}  // namespace kl720
