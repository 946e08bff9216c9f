/*
 * Runs the journal command over a single reading of the file: the path is vetted and opened, then
 * the chain check reads the lines and hands their fields to a JournalSummary as it goes. Nothing
 * goes to the output stream until that reading has ended, so a failure before then leaves one line
 * on the error stream and status 2. Once the file counts as a journal, the verdict on the chain is
 * printed first and the summary follows even when the chain breaks. The verdict alone then chooses
 * between success and failure.
 */
#include "console/offline/journal_command.h"

#include <cstdio>
#include <memory>

#include "console/checks/input_checks.h"
#include "console/process/exit_status.h"
#include "journal/instrument_state.h"
#include "journal/journal_check.h"
#include "journal/journal_summary.h"
#include "system/file_platform.h"
#include "system/paths.h"
#include "system/standard_error.h"
#include "system/working_files.h"

namespace kl720 {

namespace {

constexpr std::string_view kPrefix = "kl720 journal: ";
// As cmp and diff report trouble: distinct from "the chain breaks".
constexpr int kExitNoJournal = 2;

// Lets a unique_ptr own the C stream, so that it is closed on every way out of runJournalCommand,
// exceptions included. unique_ptr calls this only for a non-null pointer, which fclose requires.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string verdictLine(const std::string& path, const ChainCheck& check) {
    // Exactly one run takes the singular: 1 gives "1 ligne de course", while 0 gives "0 lignes de
    // courses".
    const std::string runs =
        std::to_string(check.runs) + (check.runs == 1 ? " ligne de course" : " lignes de courses");
    if (check.verdict == ChainVerdict::Holds) {
        return path + ": la chaîne tient (" + runs + ")";
    }
    return path + ": la chaîne casse à la ligne " + std::to_string(check.brokenLine) + ": " +
           check.why;
}

std::string historyLine(const InstrumentHistory& history) {
    std::string line = history.identity + ": ";
    // The flash fields are used only when `flashed` is set, and an empty digest is shown as
    // "illisible" so that the line keeps its three parts.
    if (history.flashed) {
        line += "dernière flash " + history.flashStart + ", application " +
                (history.flashDigest.empty() ? std::string("illisible") : history.flashDigest) +
                ", " + history.flashResult;
    } else {
        line += "aucune flash";
    }
    return line + "; dernier état: " + history.lastState + " (" + history.lastStart + ")";
}

// Why the instrument cannot leave the bench: its program, its data, or both.
std::string needLine(const InstrumentHistory& history) {
    std::string line = "  " + history.identity + ": ";
    bool first = true;
    // Shares `line` and `first` by reference, so "; " appears only between two states that were
    // both kept. When the program state is passed over, the data state follows the identity
    // directly.
    const auto add = [&](const std::string& state, const std::string& run,
                         const std::string& since) {
        if (state.empty() || !stateNeedsAnotherRun(state)) {
            return;
        }
        line += (first ? "" : "; ") + state + " (" + run + " du " + since + ")";
        first = false;
    };
    add(history.programState, "flash", history.programSince);
    add(history.dataState, "restitution", history.dataSince);
    return line;
}

void printSummary(const JournalSummary& summary, std::ostream& out) {
    for (const InstrumentHistory& history : summary.instruments()) {
        out << historyLine(history) << '\n';
    }
    if (summary.unnamedRuns() > 0) {
        out << summary.unnamedRuns()
            << (summary.unnamedRuns() == 1 ? " ligne ne nomme" : " lignes ne nomment")
            << " aucun instrument (fenêtres, kl720 sans --instrument)\n";
    }
    if (summary.uncountedRuns() > 0) {
        out << summary.uncountedRuns() << " lignes d'instruments au-delà des "
            << JournalSummary::kMostInstruments << " premiers ne sont pas comptées\n";
    }
    const std::vector<InstrumentHistory> needing = summary.needingAnotherRun();
    if (needing.empty()) {
        out << "aucun instrument à reprendre\n";
        return;
    }
    out << "à reprendre avant de quitter le banc:\n";
    for (const InstrumentHistory& history : needing) {
        out << needLine(history) << '\n';
    }
}

}  // namespace

int runJournalCommand(const ConsoleRequest& request, const std::string& folder,
                      const ConsoleStreams& streams) {
    const std::string path =
        request.file.empty() ? joinPath(folder, kJournalFileName) : request.file;
    // A pipe or a device in the journal's place is never read: it could make the reading wait.
    if (const auto problem = ordinaryFileProblem("journal", path)) {
        streams.err << kPrefix << *problem << '\n' << std::flush;
        return kExitNoJournal;
    }
    // Declared outside the try block and before the reader, which works on the raw pointer: the
    // stream must stay open for as long as the reader uses it.
    const std::unique_ptr<std::FILE, FileCloser> file(platform::openStreamForReading(path));
    if (!file) {
        streams.err << kPrefix << "journal " << path << ": " << fileFailure(errno).text() << '\n'
                    << std::flush;
        return kExitNoJournal;
    }
    JournalSummary summary;
    ChainCheck check;
    try {
        JournalReader reader(file.get());
        // The summary is filled during the check, not in a second pass, and lives outside the try
        // block so that it can be printed afterwards.
        check = checkJournalChain(
            reader, [&summary](const std::vector<std::string>& fields) { summary.take(fields); });
    } catch (const StandardError& failure) {
        streams.err << kPrefix << "journal " << path << ": " << failure.text() << '\n'
                    << std::flush;
        return kExitNoJournal;
    }
    if (check.verdict == ChainVerdict::NotAJournal) {
        streams.err << kPrefix << path << ": " << check.why << '\n' << std::flush;
        return kExitNoJournal;
    }
    streams.out << verdictLine(path, check) << '\n';
    printSummary(summary, streams.out);
    streams.out << std::flush;
    return check.verdict == ChainVerdict::Holds ? kExitSuccess : kExitFailure;
}

}  // namespace kl720
