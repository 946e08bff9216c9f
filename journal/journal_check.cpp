#include "journal/journal_check.h"

#include <optional>

#include "journal/journal_chain.h"
#include "journal/run_journal.h"

namespace kl720 {

namespace {

constexpr std::string_view kWrittenAgain = "le fichier a été réenregistré par un autre programme";

// The record's text before its `chaine`: what its `chaine` is the digest of.
std::string_view fieldsPart(const JournalRecord& record) {
    const std::string_view text = record.text;
    const std::size_t last = text.rfind(';');
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last);
}

// Whether the record is a whole line of the header's columns whose `chaine` follows from
// `previousChain`.
bool followsFrom(const JournalRecord& record, std::string_view previousChain) {
    return record.ended && !record.tooLong && record.fields.size() == kJournalColumns &&
           looksLikeChain(record.fields.back()) &&
           chainAfter(previousChain, fieldsPart(record)) == record.fields.back();
}

// The record's fields as the programs would write them: csvField of each, one semicolon between.
bool writtenAsTheProgramsWrite(const JournalRecord& record) {
    std::string written;
    for (std::size_t n = 0; n < record.fields.size(); ++n) {
        if (n > 0) {
            written.push_back(';');
        }
        written += csvField(record.fields[n]);
    }
    return written == record.text;
}

// What is wrong with the record on its own, whatever the lines around it; none when it is a whole
// line of the header's columns as the programs write it.
std::optional<std::string> ownFault(const JournalRecord& record) {
    if (record.tooLong) {
        return "ligne de plus de " + std::to_string(kLongestJournalRecord) + " octets";
    }
    if (record.openQuote) {
        return "guillemet ouvert jusqu'à la fin du fichier";
    }
    if (!record.ended) {
        return "ligne sans fin de ligne: coupée ou modifiée";
    }
    if (record.text.empty()) {
        return "ligne vide";
    }
    if (record.fields.size() != kJournalColumns) {
        return "ligne modifiée (" + std::to_string(record.fields.size()) + " champs au lieu de " +
               std::to_string(kJournalColumns) + ")";
    }
    if (!looksLikeChain(record.fields.back())) {
        return "ligne modifiée (sa chaîne n'est pas une empreinte SHA-256)";
    }
    if (!writtenAsTheProgramsWrite(record)) {
        return "ligne modifiée, ou fichier réenregistré par un autre programme (un champ n'est "
               "pas écrit comme les programmes du KL720 l'écrivent)";
    }
    return std::nullopt;
}

// Why the record breaks the chain that holds up to `previousChain`, from the record itself and the
// one after it (none at the end of the file); none when it does not break it.
std::optional<std::string> breakAt(const JournalRecord& record,
                                   const std::optional<JournalRecord>& after,
                                   std::string_view previousChain) {
    // Lines ended by CR LF are the whole file's, written again, whatever else changed in it.
    if (record.crLf) {
        return std::string(kWrittenAgain) + " (lignes finies par CR LF)";
    }
    const std::optional<std::string> fault = ownFault(record);
    if (!fault && followsFrom(record, previousChain)) {
        return std::nullopt;
    }
    if (after && followsFrom(*after, previousChain)) {
        return "ligne insérée (la ligne " + std::to_string(after->line) + " suit de celle d'avant)";
    }
    if (fault) {
        return fault;
    }
    if (after && followsFrom(*after, record.fields.back())) {
        return "ligne modifiée, ou ligne supprimée juste avant elle";
    }
    return after ? "ligne modifiée, insérée, ou ligne supprimée juste avant elle, et la ligne " +
                       std::to_string(after->line) + " ne suit pas non plus"
                 : "dernière ligne modifiée ou insérée, ou ligne supprimée juste avant elle";
}

// The header line: this version's, whole, or why the chain breaks at it or the file is none.
ChainCheck checkHeader(const std::optional<JournalRecord>& header) {
    ChainCheck check;
    if (!header) {
        return {ChainVerdict::NotAJournal, 0, 0, "fichier vide"};
    }
    std::string_view text = header->text;
    const bool marked = text.starts_with(kJournalByteOrderMark);
    if (marked) {
        text.remove_prefix(kJournalByteOrderMark.size());
    }
    if (text == kEarlierJournalHeader) {
        return {ChainVerdict::NotAJournal, 0, 0,
                "journal d'une version précédente, sans colonne chaine: rien à vérifier"};
    }
    if (text != kJournalHeader || header->tooLong) {
        return {ChainVerdict::NotAJournal, 0, 0,
                "sa première ligne n'est pas l'en-tête d'un journal du KL720"};
    }
    if (header->crLf) {
        return {ChainVerdict::Breaks, 0, 1,
                std::string(kWrittenAgain) + " (lignes finies par CR LF)"};
    }
    if (!marked) {
        return {ChainVerdict::Breaks, 0, 1,
                std::string(kWrittenAgain) + " (la marque d'ordre des octets du début a disparu)"};
    }
    return check;
}

}  // namespace

ChainCheck checkJournalChain(JournalReader& reader,
                             const std::function<void(const std::vector<std::string>&)>& eachRun) {
    ChainCheck check = checkHeader(reader.next());
    if (check.verdict == ChainVerdict::NotAJournal) {
        return check;
    }
    std::string previousChain(kChainStart);
    std::optional<JournalRecord> record = reader.next();
    while (record) {
        std::optional<JournalRecord> after = reader.next();
        ++check.runs;
        if (check.verdict == ChainVerdict::Holds) {
            if (const auto fault = breakAt(*record, after, previousChain)) {
                check.verdict = ChainVerdict::Breaks;
                check.brokenLine = record->line;
                check.why = *fault;
            } else {
                previousChain = record->fields.back();
            }
        }
        if (record->fields.size() == kJournalColumns) {
            eachRun(record->fields);
        }
        record = std::move(after);
    }
    return check;
}

}  // namespace kl720
