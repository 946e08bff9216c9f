/*
 * Runs the commands that only read, and checks their exit status, their text and the files they
 * leave. verify needs a started instrument and adds a journal row; check and compare work on files
 * of the folder alone. The tests build images from known data, alter chosen bytes and expect the
 * address range of the 16-byte group those bytes fall in. In an image each group takes 17 bytes,
 * its data and then its checksum, while the printed addresses count data bytes only.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "backuptool/image_file_writer.h"
#include "system/sha256.h"
#include "tests/console/console_bench.h"
#include "tests/support/journal_lines.h"

// The keeper's commands end to end: `kl720 verify` against the simulator, `kl720 check` and
// `kl720 compare`, which open no port.

namespace kl720::test {
namespace {

// Every file of the folder with its bytes.
std::map<std::string, Bytes> filesOf(const std::string& folder) {
    // Keyed by name and sorted by the map, so two snapshots compare with == whatever order the
    // directory is read in. Subfolders are not entered.
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // is_regular_file() follows links, so a COMn link that leads to a terminal device is left
        // out instead of being read.
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = readBytes(entry.path().string());
        }
    }
    return files;
}

class ConsoleKeeper : public ConsoleBench {};

TEST_F(ConsoleKeeper, VerifyOfTheImageJustSavedFindsTheSameDataAndChangesNoFile) {
    startInstrument();
    ASSERT_EQ(run({"backup", "--quiet", "KL720.sav"}).status, 0);
    // The instrument stays in its monitor after a run: it is started again, in its loader.
    instrument->stop();
    startInstrument();
    const std::string journal = folder.file("Journal_KL720.csv");
    // Taken after the restart, so that only the verify lies between the two snapshots. The journal
    // is dropped from both because the verify adds its row to it.
    std::map<std::string, Bytes> before = filesOf(folder.path());
    before.erase("Journal_KL720.csv");

    const ConsoleResult verify = run({"verify", "KL720.sav"});
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
    EXPECT_EQ(verify.err, "");
    EXPECT_NE(verify.out.find("\n Vérification en cours \n"), std::string::npos) << verify.out;
    EXPECT_NE(verify.out.find("\ndonnées du KL720 identiques à l'image\n"), std::string::npos);
    EXPECT_EQ(lastLine(verify.out).rfind("kl720 verify: réussi en ", 0), 0u) << verify.out;

    std::map<std::string, Bytes> after = filesOf(folder.path());
    after.erase("Journal_KL720.csv");
    EXPECT_TRUE(after == before);
    const auto rows = journalRows(journal);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][kJournalOperation], "verify");
    EXPECT_EQ(rows[1][kJournalResult], "ok");
    // "none" makes the comparison fail if the image cannot be hashed, where dereferencing an empty
    // optional would be undefined.
    EXPECT_EQ(rows[1][kJournalSha], fileSha256(image).value_or("none"));
    instrument->stop();
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

TEST_F(ConsoleKeeper, VerifyListsSixteenGroupsAtTheMostAndCountsTheRest) {
    Bytes data = sim::sampleDataBytes();
    // One byte in every third group: the offsets are 48 * group, from 0x0000 to 0x0390. XOR with
    // 0xFF changes a byte whatever its value. The sixteenth group listed starts at 15 * 48 =
    // 0x02D0; the seventeenth, at 0x0300, must be missing from the list and falls among the 4
    // others counted.
    for (std::size_t group = 0; group < 20; ++group) {
        data[group * 16 * 3] ^= 0xFF;
    }
    writeBytes(image, imageOf(data));
    startInstrument();
    const ConsoleResult verify = run({"verify", "KL720.sav"});
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.out.find("\n0x0000-0x000F: 1 octet différent\n"), std::string::npos)
        << verify.out;
    EXPECT_NE(verify.out.find("\n0x02D0-0x02DF: 1 octet différent\n... et 4 autres groupes\n"),
              std::string::npos)
        << verify.out;
    EXPECT_EQ(verify.out.find("0x0300-0x030F"), std::string::npos);
    EXPECT_EQ(verify.err, "Vérification: Données différentes: 20 octets dans 20 groupes\n");
    const auto rows = journalRows(folder.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][kJournalResult], "Données différentes: 20 octets dans 20 groupes");
}

// One file is checked three ways. client-sav leaves part of its data out, which is a warning with
// status 0, or status 1 under --strict; fabrication leaves nothing out, so --strict has nothing to
// fail on.
TEST_F(ConsoleKeeper, CheckWarnsOfDataTheTypeLeavesOutAndFailsOnlyWhenStrict) {
    const ConsoleResult loose = run({"check", "--type", "client-sav", "KL760.h86"});
    EXPECT_EQ(loose.status, 0) << loose.out << loose.err;
    EXPECT_NE(loose.out.find(*fileSha256(folder.file("KL760.h86"))), std::string::npos)
        << loose.out;
    EXPECT_NE(loose.out.find("attention"), std::string::npos) << loose.out;

    const ConsoleResult strict = run({"check", "--type", "client-sav", "--strict", "KL760.h86"});
    EXPECT_EQ(strict.status, 1) << strict.out << strict.err;

    // Everything written: nothing to warn of, strict or not.
    const ConsoleResult whole = run({"check", "--type", "fabrication", "--strict", "KL760.h86"});
    EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
    EXPECT_EQ(whole.out.find("attention"), std::string::npos) << whole.out;
    EXPECT_FALSE(std::filesystem::exists(folder.file("Journal_KL720.csv")));
}

TEST_F(ConsoleKeeper, CheckOfADamagedFileGivesTheFlashsOwnLine) {
    std::string text = readText(folder.file("KL760.h86"));
    const std::size_t record = text.find(":10");
    ASSERT_NE(record, std::string::npos);
    // In an Intel HEX record the colon, 2 length digits, 4 address digits and 2 type digits come
    // first, so +9 is the first data digit. The new digit is still hexadecimal and always differs
    // from the old one.
    text[record + 9] = text[record + 9] == '0' ? '1' : '0';  // a data digit: the checksum is wrong
    writeText(folder.file("bad.h86"), text);
    const ConsoleResult flash = run({"flash", "bad.h86"});
    const ConsoleResult check = run({"check", "bad.h86"});
    EXPECT_EQ(check.status, 1);
    const std::string flashPrefix = "kl720 flash: ";
    ASSERT_EQ(flash.err.rfind(flashPrefix, 0), 0u) << flash.err;
    // Only the command's name may differ: flash's prefix is cut off and check's put in its place,
    // and the rest, newline included, must match.
    EXPECT_EQ(check.err, "kl720 check: " + flash.err.substr(flashPrefix.size()));
    EXPECT_EQ(check.out, "");
}

// The exit status tells three outcomes apart: 0 for equal data, 1 for differing data or a damaged
// group, 2 for an image that is too short or absent.
TEST_F(ConsoleKeeper, CompareNamesEachDifferingByteAndEachDamagedGroup) {
    const Bytes data = sim::sampleDataBytes();
    writeBytes(folder.file("a.sav"), imageOf(data));
    writeBytes(folder.file("b.sav"), imageOf(data));
    const ConsoleResult equal = run({"compare", "a.sav", "b.sav"});
    EXPECT_EQ(equal.status, 0) << equal.out << equal.err;
    EXPECT_EQ(equal.out, "kl720 compare: données identiques\n");

    Bytes other = data;
    // The cast wraps 0xFF to 0x00, so the byte differs in every case. 0x1FFE lies in the last
    // group, 0x1FF0-0x1FFF, of the 8192 data bytes.
    other[0x1FFE] = static_cast<std::uint8_t>(other[0x1FFE] + 1);
    writeBytes(folder.file("b.sav"), imageOf(other));
    const ConsoleResult differ = run({"compare", "a.sav", "b.sav"});
    EXPECT_EQ(differ.status, 1);
    char byteLine[64];
    std::snprintf(byteLine, sizeof byteLine, "\n  0x1FFE: %02X %02X\n", data[0x1FFE],
                  other[0x1FFE]);
    EXPECT_NE(differ.out.find("0x1FF0-0x1FFF: 1 octet différent"), std::string::npos) << differ.out;
    EXPECT_NE(differ.out.find(byteLine), std::string::npos) << differ.out;

    Bytes damaged = imageOf(data);
    // Group 2 starts at byte 34 and its checksum is byte 50. The data stays equal, so the group
    // must be reported as damaged, not as different.
    damaged[17 * 2 + 16] ^= 0x01;  // group 2's checksum
    writeBytes(folder.file("b.sav"), damaged);
    const ConsoleResult broken = run({"compare", "a.sav", "b.sav"});
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.out.find("0x0020-0x002F: groupe altéré dans b.sav"), std::string::npos)
        << broken.out;

    Bytes shortImage = imageOf(data);
    // A whole image is 512 * 17 = 8704 bytes; this one has 8703.
    shortImage.pop_back();
    writeBytes(folder.file("b.sav"), shortImage);
    const ConsoleResult tooShort = run({"compare", "a.sav", "b.sav"});
    EXPECT_EQ(tooShort.status, 2);
    EXPECT_EQ(tooShort.err,
              "kl720 compare: image b.sav: trop courte (8703 octets, 8704 attendus)\n");
    const ConsoleResult missing = run({"compare", "a.sav", "none.sav"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "kl720 compare: image none.sav: Fichier introuvable.\n");
}

}  // namespace
}  // namespace kl720::test
