#include "journal/run_journal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "doubles/temp_folder.h"
#include "journal/journal_chain.h"
#include "journal/journal_check.h"
#include "system/file_platform.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

// This test program runs as on a file system that has no hard links (FAT, some network shares):
// every link() fails there as it does on them.
extern "C" int link(const char* /*existing*/, const char* /*fresh*/) {
    errno = EPERM;
    return -1;
}
#endif

namespace kl720::test {
namespace {

// What a new journal starts with: the byte-order mark, then the header line.
const std::string kNewJournal = "\xEF\xBB\xBF" + std::string(kJournalHeader) + "\n";

JournalEntry flashEntry() {
    JournalEntry entry;
    entry.start = "2026-12-16T14:03:07+01:00";
    entry.durationMs = 5321;
    entry.program = "flashloader";
    entry.operation = "flash";
    entry.port = "COM1";
    entry.speed = "115200";
    entry.file = "/home/technicien/KL720/KL760.h86";
    entry.sha256 = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    entry.sectors = "0 3-8";
    entry.result = "ok";
    entry.station = "ATELIER-3";
    entry.account = "technicien";
    entry.instrument = "KL-2291";
    entry.state = "à jour";
    return entry;
}

// The journal's text after `entries` were appended one after the other to an empty journal.
std::string chainedJournal(const std::vector<JournalEntry>& entries) {
    std::string text = kNewJournal;
    std::string previous(kChainStart);
    for (const JournalEntry& entry : entries) {
        const std::string line = journalLine(entry, previous);
        previous = line.substr(line.size() - 65, 64);
        text += line;
    }
    return text;
}

TEST(CsvField, QuotesOnlyWhatASpreadsheetWouldSplitAndDoublesQuotes) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"ok", "ok"},
        {"", ""},
        {" Bootstap 1: Caractère 22h non recu ", " Bootstap 1: Caractère 22h non recu "},
        {"C:\\KL720\\a;b.h86", "\"C:\\KL720\\a;b.h86\""},
        {"dit \"non\"", "\"dit \"\"non\"\"\""},
        {"deux\nlignes", "\"deux\nlignes\""},
        {"retour\r", "\"retour\r\""},
        {"a,b", "a,b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

// A spreadsheet takes a cell that starts with one of = + - @ (or a tab, a carriage return) for a
// formula: the field starts with an apostrophe, which shows it as the text it is.
TEST(CsvField, StartsAFieldThatASpreadsheetWouldTakeForAFormulaWithAnApostrophe) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"=2+2", "'=2+2"},
        {"+33 1 23", "'+33 1 23"},
        {"-5", "'-5"},
        {"@SOMME(A1)", "'@SOMME(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "\"'\rcmd\""},
        {"=HYPERLINK(\"x\";\"y\")", "\"'=HYPERLINK(\"\"x\"\";\"\"y\"\")\""},
        {"a=b-c", "a=b-c"},
        {"2026-12-16T14:03:07+01:00", "2026-12-16T14:03:07+01:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

// A file name on Linux may be any bytes; the journal stays UTF-8 whatever the fields hold, each
// invalid sequence (its longest start that could begin a character) shown as U+FFFD.
TEST(CsvField, WritesBytesThatAreNoUtf8AsReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        std::string text;
        std::string field;
    } cases[] = {
        {"Étalonnage été €𝄞.sav", "Étalonnage été €𝄞.sav"},
        {"KL\xFF.h86", "KL" + r + ".h86"},
        {"\xE9t\xE9", r + "t" + r},  // Latin-1
        {"fin\xC3", "fin" + r},
        {"\xE2\x82x", r + "x"},
        {"\xF0\x9F\x98", r},
        {"\xC0\xAF", r + r},                  // overlong
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // past U+10FFFF
        {"\x80\xBF", r + r},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(csvField(c.text), c.field) << c.text;
    }
}

// The digests below were made apart from this code, by another SHA-256 over the same bytes: the
// previous chaine, a semicolon, the line's other fields as written.
TEST(JournalLine, HoldsTheFifteenFieldsInTheHeadersOrderTheChainLast) {
    const std::string fields =
        "2026-12-16T14:03:07+01:00;5321;flashloader;flash;COM1;115200;"
        "/home/technicien/KL720/KL760.h86;"
        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad;0 3-8;ok;ATELIER-3;"
        "technicien;KL-2291;à jour";
    EXPECT_EQ(journalFields(flashEntry()), fields);
    const std::string first = "365b42ada27000b8d1c06babde1e9976816acc8b2f3105e6a4b35cf5f989603d";
    EXPECT_EQ(journalLine(flashEntry(), kChainStart), fields + ";" + first + "\n");
    EXPECT_EQ(journalLine(flashEntry(), first),
              fields + ";648432b6abc628e4fda5271cf9bfe105d19702f879dc49e5f78d9af09883cc2e\n")
        << "the same fields after another line chain otherwise";

    JournalEntry failed = flashEntry();
    failed.sha256.clear();
    failed.result = "Fichier \"KL760.h86\" introuvable; vérifier";
    failed.station.clear();
    failed.state = "programme incomplet: aucun secteur effacé, rien écrit";
    const std::string line = journalLine(failed, kChainStart);
    EXPECT_TRUE(line.find("KL760.h86;;0 3-8;\"Fichier \"\"KL760.h86\"\" introuvable; vérifier\";;"
                          "technicien;KL-2291;programme incomplet: aucun secteur effacé, rien "
                          "écrit;") != std::string::npos)
        << line;
}

TEST(AppendToJournal, MakesTheJournalWithItsHeaderThenAddsOneLinePerRun) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    JournalEntry backup = flashEntry();
    backup.program = "backuptool";
    backup.operation = "backup";
    backup.sectors.clear();
    backup.result = "non";
    ASSERT_EQ(appendToJournal(path, backup), std::nullopt);

    const std::string text = readText(path);
    EXPECT_EQ(text, chainedJournal({flashEntry(), backup}));
    EXPECT_EQ(linesOf(text).at(0),
              "\xEF\xBB\xBF"
              "debut;duree_ms;programme;operation;port;vitesse;fichier;sha256;secteurs;resultat;"
              "poste;utilisateur;instrument;etat;chaine")
        << "a byte-order mark, for a spreadsheet on Windows to read the accents as UTF-8";
}

TEST(AppendToJournal, GivesAnEmptyJournalItsHeaderFirst) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    writeText(path, "");
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    EXPECT_EQ(readText(path), chainedJournal({flashEntry()}));
}

TEST(AppendToJournal, StartsItsLineOnALineOfItsOwnAfterAJournalWithoutItsLastLineEnd) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    const std::string earlier = std::string(kJournalHeader) + "\nearlier;line";
    writeText(path, earlier);
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    EXPECT_EQ(readText(path), earlier + "\n" + journalLine(flashEntry(), kChainStart))
        << "a last line without a chaine of its own: the chain starts again, and kl720 journal "
           "names that line";
}

TEST(AppendToJournal, ChainsFromTheLastLineOfAJournalItFindsThere) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    JournalEntry first = flashEntry();
    first.instrument = "KL-1";
    const std::string earlier = chainedJournal({first});
    writeText(path, earlier);
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    EXPECT_EQ(readText(path), chainedJournal({first, flashEntry()}));
}

// A journal that another program wrote again with CR LF line ends, or without the byte-order
// mark, keeps its place: the chain goes on from its last line, and kl720 journal names the
// rewriting.
TEST(AppendToJournal, GoesOnWithAJournalWrittenAgainByAnotherProgram) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    std::string rewritten = chainedJournal({flashEntry()});
    rewritten = rewritten.substr(3);  // no byte-order mark
    for (std::size_t at = rewritten.find('\n'); at != std::string::npos;
         at = rewritten.find('\n', at + 2)) {
        rewritten.insert(at, "\r");
    }
    writeText(path, rewritten);
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    const std::string second = chainedJournal({flashEntry(), flashEntry()});
    EXPECT_EQ(readText(path), rewritten + second.substr(second.rfind('\n', second.size() - 2) + 1));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing renamed aside";
}

// `writers` threads, each with its own open of the journal as two programs or the instruments of a
// batch have, end runs at the same moments into a journal that is not there yet: one header, and
// every line whole.
void expectOneHeaderAndWholeLines(int writers, int linesEach) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    std::vector<JournalEntry> entries;
    for (int w = 0; w < writers; ++w) {
        JournalEntry entry = flashEntry();
        entry.program = w % 2 == 0 ? "flashloader" : "backuptool";
        entry.port = "COM" + std::to_string(w + 1);
        entry.result = std::string(3000, static_cast<char>('a' + w));  // long lines show a split
        entries.push_back(entry);
    }
    std::vector<std::string> problems;
    std::mutex problemsLock;
    const auto writer = [&](const JournalEntry& entry) {
        for (int i = 0; i < linesEach; ++i) {
            if (const auto problem = appendToJournal(path, entry)) {
                const std::lock_guard<std::mutex> hold(problemsLock);
                problems.push_back(*problem);
            }
        }
    };
    std::vector<std::thread> threads;
    for (const JournalEntry& entry : entries) {
        threads.emplace_back(writer, std::cref(entry));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    EXPECT_TRUE(problems.empty()) << problems.front();
    const std::vector<std::string> lines = linesOf(readText(path));
    ASSERT_EQ(lines.size(), 1u + static_cast<std::size_t>(writers * linesEach));
    EXPECT_EQ(lines[0] + "\n", kNewJournal);
    std::map<std::string, int> counts;
    for (const JournalEntry& entry : entries) {
        counts[journalFields(entry)] = 0;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t chain = lines[i].rfind(';');
        const auto found = counts.find(lines[i].substr(0, chain));
        if (found == counts.end()) {
            ADD_FAILURE() << "line " << i << " is mixed: " << lines[i].substr(0, 120);
        } else {
            ++found->second;
        }
    }
    for (const auto& [line, count] : counts) {
        EXPECT_EQ(count, linesEach) << line.substr(0, 120);
    }
    // One chain through every writer's lines, each taken under the lock from the line before it.
    std::FILE* file = platform::openStreamForReading(path);
    ASSERT_NE(file, nullptr);
    JournalReader reader(file);
    const ChainCheck check = checkJournalChain(reader, [](const std::vector<std::string>&) {});
    std::fclose(file);
    EXPECT_EQ(check.verdict, ChainVerdict::Holds) << check.brokenLine << ": " << check.why;
    EXPECT_EQ(check.runs, static_cast<std::size_t>(writers * linesEach));
}

// Two programs sharing the working folder.
TEST(AppendToJournal, TwoWritersAtOnceLeaveOneHeaderAndWholeLines) {
    expectOneHeaderAndWholeLines(2, 300);
}

// The sixteen instruments of a batch of kl720, each run with its own line to add.
TEST(AppendToJournal, SixteenWritersAtOnceLeaveOneHeaderAndWholeLines) {
    expectOneHeaderAndWholeLines(16, 40);
}

// Another program holds the journal's lock: a spreadsheet, a backup program, a hung share.
class JournalLockedByAnother : public testing::Test {
  protected:
    JournalLockedByAnother() {
        holder = platform::openForAppending(path);
        held = platform::tryLockWholeFile(holder) == platform::LockAttempt::Held;
    }
    ~JournalLockedByAnother() override { platform::closeFile(holder); }

    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    int holder = -1;
    bool held = false;
};

TEST_F(JournalLockedByAnother, IsWaitedForWithinTheBoundThenLeftAsItWas) {
    ASSERT_TRUE(held);
    EXPECT_EQ(appendToJournal(path, flashEntry(), {std::chrono::milliseconds(100), {}}),
              std::string(kJournalLockedTooLong));
    EXPECT_EQ(readText(path), "");
}

TEST_F(JournalLockedByAnother, IsNoLongerWaitedForOnceTheStopSaysSo) {
    ASSERT_TRUE(held);
    const JournalWait wait{std::chrono::hours(1), [] { return true; },
                           std::chrono::milliseconds(20)};
    EXPECT_EQ(appendToJournal(path, flashEntry(), wait), std::string(kJournalWaitStopped));
    EXPECT_EQ(readText(path), "");
}

TEST_F(JournalLockedByAnother, TakesTheLineOnceTheOtherLetsGoWithinTheBound) {
    ASSERT_TRUE(held);
    std::thread release([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        platform::unlockFile(holder);
    });
    EXPECT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    release.join();
    EXPECT_EQ(readText(path), kNewJournal + journalLine(flashEntry(), kChainStart));
}

// A bench's instruments all write their line at the one Ctrl-C that stopped them: each holds the
// lock for one line, which the others wait for whatever the stop says.
TEST(AppendToJournal, WritersStoppedAtOnceStillEachLeaveTheirLine) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    const JournalWait stoppedWait{std::chrono::milliseconds(2000), [] { return true; }};
    std::vector<std::thread> writers;
    std::atomic<int> written{0};
    for (int n = 0; n < 16; ++n) {
        writers.emplace_back([&] {
            if (!appendToJournal(path, flashEntry(), stoppedWait)) {
                ++written;
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(written, 16);
    EXPECT_EQ(linesOf(readText(path)).size(), 17u);
}

TEST(AppendToJournal, ASpotWhereNoJournalCanBeWrittenGivesTheCauseAndLeavesNothing) {
    TempFolder folder;
    EXPECT_EQ(appendToJournal(folder.file("absent/Journal_KL720.csv"), flashEntry()),
              "Fichier introuvable");
    // A folder in the journal's place.
    const std::string occupied = folder.file("Journal_KL720.csv");
    std::filesystem::create_directory(occupied);
    const auto problem = appendToJournal(occupied, flashEntry());
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->empty());
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"Journal_KL720.csv"}) << "no file of its own left";
}

#ifndef _WIN32

// A disk that fills up in the middle of the line's write: the file size limit cuts the write
// short, as a full disk does.
TEST(AppendToJournal, AWriteCutShortLeavesTheJournalAsItWas) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    const std::string earlier = chainedJournal({flashEntry()});
    writeText(path, earlier);

    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit full = before;
    full.rlim_cur = earlier.size() + 20;
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const auto problem = appendToJournal(path, flashEntry());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_TRUE(problem.has_value());
    EXPECT_EQ(readText(path), earlier) << "no half line left";
    ASSERT_EQ(appendToJournal(path, flashEntry()), std::nullopt);
    EXPECT_EQ(readText(path), chainedJournal({flashEntry(), flashEntry()}));
}

// A FIFO named as the journal: the run ends at once, with the cause.
TEST(AppendToJournal, RefusesAJournalThatIsNoOrdinaryFileWithoutWaiting) {
    TempFolder folder;
    const std::string path = folder.file("Journal_KL720.csv");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto appended =
        std::async(std::launch::async, [&] { return appendToJournal(path, flashEntry()); });
    if (appended.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        // A reader at the other end lets the writer go.
        std::ifstream reader(path, std::ios::binary);
        appended.wait();
        FAIL() << "the append waited for a reader of the FIFO";
    }
    EXPECT_EQ(appended.get(), "n'est pas un fichier ordinaire");
    EXPECT_EQ(appendToJournal("/dev/null", flashEntry()), "n'est pas un fichier ordinaire");
}

#endif

}  // namespace
}  // namespace kl720::test
