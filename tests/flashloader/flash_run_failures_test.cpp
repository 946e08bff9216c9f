/*
 * Drives a complete flash programming run to one chosen ending per table entry, then checks what
 * the operator is shown and what the instrument received. Each entry passes through expectEnding,
 * which sets up a bench, lets the entry damage its files or set its faults, starts the run from
 * the menu and compares boxes, labels, address and gauge. The setup comes in a fixed order, since
 * an entry's prepare step reads and rewrites files that must already exist. One template serves
 * both benches, so the scripted instrument and the pseudo-terminal are held to the same
 * expectations. Expected checksums and the percentages of the write failures are computed from the
 * file text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <type_traits>

#include "tests/flashloader/flash_bench.h"
#include "tests/flashloader/scripted_flash_bench.h"

namespace kl720::test {
namespace {

using sim::Step;

// A short application for the write phase: two data records in sector 3, a page record and one
// data record in sector 4, the end of file. "Client - SAV" writes all three.
Content shortApplication() {
    // The 32 passes give 8000h to 801Fh the values A0h to BFh. At 10000h the offset wraps every 16
    // passes, so the second half overwrites the first and the 16 bytes end as 4Ch to 5Bh. The
    // cases below depend on this layout: record 1 starts at 8010h, and its first byte is B0h.
    Content content;
    for (std::uint32_t i = 0; i < 32; ++i) {
        content[0x8000 + i] = static_cast<std::uint8_t>(0xA0 + i);
        content[0x10000 + (i & 15)] = static_cast<std::uint8_t>(0x3C + i);
    }
    return content;
}

// Offset of the n-th ":" (from 0) in a file's text.
std::size_t colonAt(const std::string& text, int n) {
    // The text must hold more than n colons. Past the last one find() gives npos, and npos + 1
    // wraps to 0, so a further step would start again from the top of the file.
    std::size_t at = text.find(':');
    while (n-- > 0) {
        at = text.find(':', at + 1);
    }
    return at;
}

// The checksum of the n-th record, which is the reply its data frame gets.
std::uint8_t checksumOfRecord(const std::string& text, int n) {
    // The two digits just before the carriage return are the checksum, so the file needs CR line
    // ends. For ":00000001FF\r\n" the CR is at 11 and the digits at 9 and 10 give FFh.
    const std::size_t end = text.find('\r', colonAt(text, n));
    return static_cast<std::uint8_t>(std::stoul(text.substr(end - 2, 2), nullptr, 16));
}

// Gauge2 once the reader has read `characters` of the file.
int percentAfter(std::size_t characters, std::size_t size) {
    // Integer division drops the fraction: 46 characters of 165 give 27, not 28. The size must not
    // be zero.
    return static_cast<int>(characters * 100 / size);
}

// The phase a run ended in, which decides Lb_etat_flash and the state labels.
enum class Phase { Loading, Protection, Erase, Write, Complete };

// One way for a run to end, on a bench whose instrument takes faults of type FaultType.
template <typename Bench, typename FaultType>
struct FailureCaseOf {
    // The tables name these fields with designated initialisers, which must follow the order of
    // declaration; moving a field here breaks the entries that use it. A field left out keeps its
    // default, so an entry states only what differs.
    const char* name = "";
    std::vector<FaultType> faults{};
    std::vector<int> protectedSectors{};
    std::vector<bool> answers{};
    // Prepares files or faults from the files; returns Gauge2 at the end when it depends on them.
    std::function<std::optional<int>(Bench&)> prepare{};
    Phase phase = Phase::Loading;
    // The default lies past the last sector, so a case that gets beyond the erase expects every
    // selected sector to be shown as erased.
    int failedSector = kSectorCount;   // the erase: sectors below it erased where selected
    std::vector<std::string> boxes{};  // "kind|text|caption"
    std::string address = "0";
    int gauge2 = 0;
    // Unset means the bytes are not compared, while an empty Bytes{} demands that the monitor
    // received nothing. The cancelled protection case needs the second meaning.
    std::optional<Bytes> monitorGot{};  // all that reached the flash monitor, when it matters
    // Checked for the scripted bench only; setting it in an entry for the other bench has no
    // effect.
    bool nothingSent = false;           // refused before the first zero byte
};

// The test framework finds this by argument-dependent lookup and prints the case's name in its
// messages; otherwise it would fall back to dumping the bytes of the object.
template <typename Bench, typename FaultType>
void PrintTo(const FailureCaseOf<Bench, FaultType>& c, std::ostream* os) {
    *os << c.name;
}

const std::string kComm = "Défaut de communication";
const std::string kApp = "Défaut de données du fichier application";

// Builds the same "kind|text|caption" form that expectEnding makes from each recorded box, so
// kind, text and caption are compared in one go.
std::string failure(const std::string& text, const std::string& caption) {
    return "failure|" + text + "|" + caption;
}
const std::string kProtectionQuestion =
    "question|Voulez-vous continuer?|ATTENTION: Flash protégée!";
// Ends in a bare "|" because this box has no caption. Its kind also differs from that of
// failure(), so a run that reported an empty file through the other kind of box would not match.
const std::string kReadPastEnd = "standard error|Lecture au-delà de la fin de fichier.|";

// Runs the case from the menu with "Client - SAV" over the short application and checks the
// boxes, the display of the phase it ended in, the end steps and what reached the monitor.
template <typename Bench, typename FaultType>
void expectEnding(Bench& bench, const FailureCaseOf<Bench, FaultType>& c) {
    const Selection selected = selectionFor(kClientDownload);
    bench.select(selected);
    bench.writeApplication(shortApplication());
    // The faults go in before prepare runs, because prepare may assign the instrument's fault list
    // itself with values computed from the files. In the other order spoil would overwrite those
    // faults and the run would meet none.
    bench.spoil(c.faults, c.protectedSectors);
    bench.boxes.answers = c.answers;
    // An empty prepare is a valid case and yields no gauge value; the comparison further down then
    // falls back to the entry's own gauge2.
    const std::optional<int> gauge2 = c.prepare ? c.prepare(bench) : std::nullopt;
    bench.runFromMenu();

    // The whole list is compared, so an extra box, a missing one or a changed order fails as well
    // as a wrong text.
    std::vector<std::string> shown;
    for (const auto& b : bench.boxes.shown) {
        shown.push_back(b.kind + "|" + b.text + "|" + b.caption);
        EXPECT_TRUE(b.errorIcon);
    }
    EXPECT_EQ(shown, c.boxes);
    // Indexed by the numeric value of Phase, so the rows must stay in the order of the
    // enumerators. A new phase needs its row at the same position.
    const struct {
        const char* text;
        Colour colour;
    } status[] = {{"Etat inactif", kGrey},
                  {" Contrôle de protection ", kLightYellow},
                  {" Effacement en cours ", kLightYellow},
                  {" Ecriture en cours ", kLightYellow},
                  {" Ecriture terminée ", kLightGreen}};
    EXPECT_EQ(bench.panel.transfer.text, status[static_cast<int>(c.phase)].text);
    EXPECT_EQ(bench.panel.transfer.colour, status[static_cast<int>(c.phase)].colour);
    // Before the protection check no sector has a known state. In the protection phase each row
    // shows what the instrument reported, and from the erase on a selected sector below
    // failedSector shows as erased. That last rule wins over protection: after the operator agrees
    // to go on, sector 3 reads " effacé " although it was reported protected.
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        const bool isProtected =
            std::count(c.protectedSectors.begin(), c.protectedSectors.end(), n) > 0;
        std::string state = isProtected ? " protégé " : " non protégé ";
        if (c.phase == Phase::Loading) {
            state = "non défini";
        } else if (c.phase != Phase::Protection && n < c.failedSector && selected[i]) {
            state = " effacé ";
        }
        EXPECT_EQ(bench.panel.sectorStates[i].text, state) << n;
    }
    EXPECT_EQ(bench.panel.address, c.address);
    EXPECT_EQ(bench.panel.gauge2, gauge2.value_or(c.gauge2));
    bench.expectEndSteps();
    if (c.monitorGot) {
        EXPECT_EQ(bench.receivedByMonitor(), *c.monitorGot);
    }
    // Decided at compile time, so the body is not instantiated for the other bench. An empty
    // record of written bytes proves that the files were judged before the instrument heard
    // anything.
    if constexpr (std::is_same_v<Bench, ScriptedFlashBench>) {
        if (c.nothingSent) {
            EXPECT_EQ(bench.port.written(), Bytes{}) << "the instrument was touched";
        }
    }
    // Compared with an empty list rather than by size, so that a failure prints the complaints
    // themselves.
    EXPECT_EQ(bench.complaints(), std::vector<std::string>{});
}

// Against the scripted instrument on the fake clock: every limit is waited out at once.
using FailureCase = FailureCaseOf<ScriptedFlashBench, Fault>;

// The bench is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base. Each case gets a new bench with freshly written files, which
// is why a case may delete or spoil them freely.
class RunFailure : public ScriptedFlashBench, public testing::WithParamInterface<FailureCase> {};

TEST_P(RunFailure, EndsWithItsReportAndTheDisplayOfItsPhase) {
    // The bench type is given explicitly. Deduction from *this would yield RunFailure, which
    // conflicts with the bench type inside the parameter.
    expectEnding<ScriptedFlashBench>(*this, GetParam());
}

// The monitor bytes show how far a run got. A refusal at the protection question leaves none, an
// unanswered unprotect leaves 06h alone, and the erase adds one byte per sector with the sector
// number in its low bits: two bytes in all when sector 0 fails, thirteen when sector 11 does. The
// names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFailure,
    testing::Values(
        FailureCase{.name = "IdentificationWrong",
                    .faults = {faultAt(Step::RomIdentification).wrong(0x00)},
                    .phase = Phase::Loading,
                    .boxes = {failure("Initialisation: Caractère D5h non recu", kComm)}},
        FailureCase{.name = "StageOneAnswerWrong",
                    .faults = {faultAt(Step::Stage1Answer).wrong(0x23)},
                    .phase = Phase::Loading,
                    .boxes = {failure("Bootstap 1: Caractère 22h non recu", kComm)}},
        FailureCase{.name = "StageTwoAnswerMissing",
                    .faults = {faultAt(Step::Stage2Answer).silent()},
                    .phase = Phase::Loading,
                    .boxes = {failure("Bootstap 2: Caractère 55h non recu", kComm)}},
        FailureCase{.name = "MonitorFrameWrongReply",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // The file itself stays intact here, so the failure comes during the
                        // loading, not from the check of the file. Flipping the lowest bit of the
                        // expected checksum gives a reply that is certain to be wrong whatever the
                        // record holds.
                        const std::string text = readText(bench.stage3File);
                        const auto wrong = static_cast<std::uint8_t>(checksumOfRecord(text, 2) ^ 1);
                        bench.instrument.faults = {faultAt(Step::LoaderFrameReply, 2).wrong(wrong)};
                        return std::nullopt;
                    },
                    .phase = Phase::Loading,
                    .boxes = {failure("Checksum non reçue ou incorrecte",
                                      "Défaut de données en bootstrap 3")}},
        FailureCase{.name = "MonitorFileEmpty",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // An empty file is present and opens, so it ends in the read error and not
                        // in "Fichier absent".
                        writeText(bench.stage3File, "");
                        return std::nullopt;
                    },
                    .phase = Phase::Loading,
                    .boxes = {kReadPastEnd},
                    .nothingSent = true},
        FailureCase{.name = "ProtectedAndGoOn",
                    .protectedSectors = {3, 12},
                    .answers = {true},
                    .phase = Phase::Complete,
                    .boxes = {kProtectionQuestion},
                    .address = "65536",
                    .gauge2 = 100},
        FailureCase{.name = "ProtectedAndCancel",
                    .protectedSectors = {3, 12},
                    .answers = {false},
                    .phase = Phase::Protection,
                    .boxes = {kProtectionQuestion},
                    .monitorGot = Bytes{}},
        FailureCase{
            .name = "UnprotectUnanswered",
            .faults = {faultAt(Step::UnprotectAnswer).silent()},
            .phase = Phase::Protection,
            .boxes = {failure("Fin de deprotection: Caractère ACK non recu ou incorrect", kComm)},
            .monitorGot = Bytes{0x06}},
        FailureCase{
            .name = "UnprotectWrong",
            .faults = {faultAt(Step::UnprotectAnswer).wrong(0x15)},
            .phase = Phase::Protection,
            .boxes = {failure("Fin de deprotection: Caractère ACK non recu ou incorrect", kComm)}},
        FailureCase{
            .name = "EraseSector0Unanswered",
            .faults = {faultAt(Step::EraseAnswer, 0).silent()},
            .phase = Phase::Erase,
            .failedSector = 0,
            .boxes = {failure("Fin d\"effacement bloc 0: Réponse non recue ou incorrecte", kComm)},
            .monitorGot = Bytes{0x06, 0x80}},
        FailureCase{
            .name = "EraseSector11Wrong",
            .faults = {faultAt(Step::EraseAnswer, 11).wrong(0x0C)},
            .phase = Phase::Erase,
            .failedSector = 11,
            .boxes = {failure("Fin d\"effacement bloc 11: Réponse non recue ou incorrecte", kComm)},
            .monitorGot = Bytes{0x06, 0x80, 0x01, 0x02, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x09,
                                0x0A, 0x0B}},
        // A damaged or missing application is refused before the first zero byte: nothing is
        // erased, nothing half-written.
        FailureCase{.name = "ApplicationMissing",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        std::filesystem::remove(bench.application);
                        return std::nullopt;
                    },
                    .boxes = {failure("Fichier absent", kApp)},
                    .nothingSent = true},
        FailureCase{.name = "ApplicationEmpty",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        bench.writeApplication(std::string());
                        return std::nullopt;
                    },
                    .boxes = {kReadPastEnd},
                    .nothingSent = true},
        FailureCase{.name = "TruncatedRecord",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // Fifteen characters of record 1 remain: the colon, eight digits of count,
                        // address and type, and three data bytes. The text thus stops inside a
                        // record, unlike the cut at a boundary further down.
                        const std::string text = readText(bench.application);
                        bench.writeApplication(text.substr(0, colonAt(text, 1) + 15));
                        return std::nullopt;
                    },
                    .boxes = {failure("Fin de fichier anormale", kApp)},
                    .nothingSent = true},
        FailureCase{.name = "LowerCaseDigit",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        std::string text = readText(bench.application);
                        // the second record's data starts with B0h
                        const std::size_t at = colonAt(text, 1) + 9;
                        // Guards the offset: colon, two count digits, four address digits and two
                        // type digits put the first data digit at 9. If the layout of the file
                        // changed, this would say so before the wrong character was altered.
                        EXPECT_EQ(text[at], 'B');
                        // "b" has the same value as "B", so the record's sum would still agree;
                        // only the form of the digit can cause the refusal.
                        text[at] = 'b';
                        bench.writeApplication(text);
                        return std::nullopt;
                    },
                    .boxes = {failure("Caractère non ASCII", kApp)},
                    .nothingSent = true},
        // A copy cut short at a record boundary used to end with " Ecriture terminée " over a
        // partly written flash.
        FailureCase{.name = "ApplicationWithoutItsEnd",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // Keeps the two data records of sector 3, each of them complete and
                        // correct, so the missing end record is the only thing to object to.
                        const std::string text = readText(bench.application);
                        bench.writeApplication(text.substr(0, colonAt(text, 2)));
                        return std::nullopt;
                    },
                    .boxes = {failure("Fin de fichier absente", kApp)},
                    .nothingSent = true},
        FailureCase{.name = "ApplicationRecordChecksum",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // Puts in another valid digit, so the record still parses and only its sum
                        // fails. The choice between 1 and 2 guarantees a change whatever digit
                        // stood there; here B0h becomes 10h.
                        std::string text = readText(bench.application);
                        const std::size_t at = colonAt(text, 1) + 9;
                        text[at] = text[at] == '1' ? '2' : '1';
                        bench.writeApplication(text);
                        return std::nullopt;
                    },
                    .boxes = {failure("Checksum d'enregistrement incorrecte", kApp)},
                    .nothingSent = true},
        // a segment whose low twelve bits are set would put the data on a wrong page
        FailureCase{.name = "ApplicationPageBetweenPages",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // The checksum is right, 02h + 02h + 08h = 0Ch and 100h - 0Ch = F4h, so
                        // the refusal can only come from the segment. 0800h stands for address
                        // 8000h, which is not the start of a 64 KB page.
                        bench.writeApplication(":020000020800F4\r\n:00000001FF\r\n");
                        return std::nullopt;
                    },
                    .boxes = {failure("Adresse étendue incorrecte", kApp)},
                    .nothingSent = true},
        FailureCase{.name = "ApplicationRecordAfterItsEnd",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // The record put after the end is a copy of the first one and correct in
                        // itself, so its position alone is refused.
                        const std::string text = readText(bench.application);
                        bench.writeApplication(text + text.substr(0, colonAt(text, 1)));
                        return std::nullopt;
                    },
                    .boxes = {failure("Données après la fin de fichier", kApp)},
                    .nothingSent = true},
        FailureCase{.name = "MonitorRecordChecksum",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // The monitor file is held to the same record check as the application,
                        // under its own caption, and also before the first byte goes out.
                        std::string text = readText(bench.stage3File);
                        const std::size_t at = colonAt(text, 2) + 9;
                        text[at] = text[at] == '1' ? '2' : '1';
                        writeText(bench.stage3File, text);
                        return std::nullopt;
                    },
                    .boxes = {failure("Checksum d'enregistrement incorrecte",
                                      "Défaut de données en bootstrap 3")},
                    .nothingSent = true},
        FailureCase{.name = "MonitorMissing",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        std::filesystem::remove(bench.stage3File);
                        return std::nullopt;
                    },
                    .boxes = {failure("Fichier absent", "Défaut de données en bootstrap 3")},
                    .nothingSent = true},
        FailureCase{.name = "WriteFrameWrongReply",
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // The wrong reply is for the second frame, so the address shown is that
                        // record's: 32784 is 8010h. The expected gauge counts one character past
                        // the record, the ":" that opens the next one.
                        const std::string text = readText(bench.application);
                        const auto wrong = static_cast<std::uint8_t>(checksumOfRecord(text, 1) ^ 1);
                        bench.instrument.faults = {faultAt(Step::FlashFrameReply, 1).wrong(wrong)};
                        return percentAfter(colonAt(text, 2) + 1, text.size());
                    },
                    .phase = Phase::Write,
                    .boxes = {failure("Checksum non reçue ou incorrecte", kApp)},
                    .address = "32784"},
        // the reply is read once, one read time-out long: a reply 100 ms late is none
        FailureCase{.name = "WriteFrameReplyLate",
                    .faults = {faultAt(Step::FlashFrameReply, 0).late(100)},
                    .prepare = [](ScriptedFlashBench& bench) -> std::optional<int> {
                        // The fault needs nothing from the file, so this step only computes the
                        // gauge. The first frame fails, hence the address 32768, 8000h, and a
                        // count that ends with the ":" of record 1.
                        const std::string text = readText(bench.application);
                        return percentAfter(colonAt(text, 1) + 1, text.size());
                    },
                    .phase = Phase::Write,
                    .boxes = {failure("Checksum non reçue ou incorrecte", kApp)},
                    .address = "32768"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The same endings over the pseudo-terminal, through the simulator's own faults: the real line's
// pacing and the real clock, for a wrong fixed answer and for a frame reply that misses its one
// read.
using LineFailureCase = FailureCaseOf<FlashBench, sim::Fault>;

class RunFailureOnTheLine : public FlashBench,
                            public testing::WithParamInterface<LineFailureCase> {};

// Each limit is waited out in real time here, so a case added to this table costs its full waiting
// time.
TEST_P(RunFailureOnTheLine, EndsWithItsReportAndTheDisplayOfItsPhase) {
    expectEnding<FlashBench>(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunFailureOnTheLine,
    testing::Values(
        LineFailureCase{
            .name = "UnprotectWrong",
            .faults = {{sim::Step::UnprotectAnswer, -1, sim::FaultKind::WrongByte, 0x15}},
            .phase = Phase::Protection,
            .boxes = {failure("Fin de deprotection: Caractère ACK non recu ou incorrect", kComm)},
            .monitorGot = Bytes{0x06}},
        LineFailureCase{.name = "WriteFrameReplyLate",
                        .faults = {{sim::Step::FlashFrameReply, 0, sim::FaultKind::Late, 0, 100}},
                        .prepare = [](FlashBench& bench) -> std::optional<int> {
                            const std::string text = readText(bench.application);
                            return percentAfter(colonAt(text, 1) + 1, text.size());
                        },
                        .phase = Phase::Write,
                        .boxes = {failure("Checksum non reçue ou incorrecte", kApp)},
                        .address = "32768"}),
    [](const testing::TestParamInfo<LineFailureCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace kl720::test
