/*
 * Describes failing console runs as table rows and plays one row at a time against a test bench.
 * consoleFailureCases joins the rows of one host with the shared ones, and a parameterized test
 * hands each row to expectFailure. That function prepares the bench, puts the row's peer on the
 * line, runs the program, then compares status, standard error, last output line and the bytes a
 * quiet line received, before any check of the row's own. The order matters: preparation changes
 * files and the bench's configuration, so it must come before the peer starts.
 */
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "backuptool/image_file_writer.h"
#include "simulator/pty/pseudo_terminal.h"
#include "tests/console/console_bench.h"
#include "tests/support/journal_lines.h"

// What a script sees when a run of the console program cannot start or does not complete: the
// exit status, the one line on standard error, the last line, and, where the console refuses
// before the run, that not a byte reached the line. One table for kl720 on Linux and kl720.exe
// under Wine; only the missing port is named differently on the two.

namespace kl720::test {

// Chosen by what the row has to prove. Only QuietLine lets expectFailure compare the bytes that
// were sent; with None or Instrument, sentOnQuietLine is not looked at.
enum class Peer {
    None,        // nothing on COM1
    QuietLine,   // a line that records what it receives and never answers
    Instrument,  // the simulated KL720
};

// Rows fill this aggregate by position, so a field added or moved in the middle shifts the values
// of the rows below. Both functions may be left empty with {}, and expectFailure tests them before
// calling.
struct FailureCase {
    const char* name;
    // Runs before the peer is started, so faults or protected sectors set in bench.config are in
    // place when the instrument starts.
    std::function<void(ConsoleBench&)> prepare;
    Peer peer;
    std::vector<std::string> arguments;
    int status;
    std::string errors;  // the whole standard error; {folder} stands for the working folder
    // Compared as a prefix only: a line such as "échec après " goes on with text that the table
    // does not fix.
    std::string lastLineStart;
    // The exact bytes expected, not a minimum: empty means that a single byte received fails the
    // case.
    Bytes sentOnQuietLine;
    // Runs last, once the other comparisons are done, so it may stop the instrument or undo what
    // prepare did to the folder.
    std::function<void(ConsoleBench&, const ConsoleResult&)> alsoCheck;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
// instead of a dump of the object's bytes.
inline void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// Kept as one constant so that the bytes written before a run and those compared after it cannot
// drift apart.
const Bytes kEarlierImage = imageOf(otherData(7));

// Has the signature of prepare, so rows can name it directly; a row that needs more preparation
// calls it from its own lambda.
inline void earlierImage(ConsoleBench& bench) {
    writeBytes(bench.image, kEarlierImage);
}

// Shows that a failed or abandoned run neither replaced the image nor left an unfinished file next
// to it. Images are compared with == inside EXPECT_TRUE, so a mismatch does not print their whole
// contents. The unused result parameter is there to fit alsoCheck.
inline void earlierImageIntact(ConsoleBench& bench, const ConsoleResult&) {
    EXPECT_TRUE(readBytes(bench.image) == kEarlierImage);
    EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(bench.image).empty());
}

// The refusals promise that nothing was sent; rows that use them with a quiet line back this up
// with an empty sentOnQuietLine.
const std::string kBackupRefused = "kl720 backup: refusé, rien n'a été envoyé";
const std::string kFlashRefused = "kl720 flash: refusé, rien n'a été envoyé";
const std::string kRestoreRefused = "kl720 restore: refusé, rien n'a été envoyé";
// The whole standard error when the line stays silent, the same for backup and verify. Those rows
// expect one byte 0x00 to have been sent, so they end with "échec après" and not with a refusal.
const std::string kSilentLoaderLines =
    "Défaut de communication: Initialisation: Caractère D5h non recu\n"
    "Le KL720 ne répond pas dans son chargeur: vérifier le câble et le port, puis le redémarrer "
    "dans son chargeur (après une course, il reste dans son moniteur).\n";

// Where the console program runs.
enum class ConsoleHost { Linux, Wine };

// Makes `folder` refuse new files, to its owner too: the immutable mark where the system takes it
// (an administrator passes over write bits), otherwise no write bits.
inline void markUnwritable(const std::string& folder, bool unwritable) {
    // The descriptor is needed only for the two flag calls. A failed ASSERT leaves this function
    // alone; the caller carries on.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // Where the file system has no such flags the call fails and the mode bits below do the work
    // alone. The same holds when the system denies an ordinary user the immutable mark, as the
    // second call's result is not looked at. When unlocking, the mark has to go before chmod,
    // since the mode of an immutable folder cannot be changed.
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Changes the one bit and writes the folder's other flags back as they were read.
        flags = unwritable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
    ::chmod(folder.c_str(), unwritable ? 0555 : 0755);
}

// Names that are no ordinary file, or one past any application's size, refused before anything is
// read from them whole: none may keep the program waiting or reading without end.
inline std::vector<FailureCase> unusualFileCases() {
    // These rows lean on device files, named pipes and folder flags, so consoleFailureCases adds
    // them for Linux only. Each has a quiet line and expects no byte on it.
    return {
        FailureCase{"ApplicationIsAnEndlessDevice",
                    {},
                    Peer::QuietLine,
                    {"flash", "/dev/zero"},
                    1,
                    "kl720 flash: application /dev/zero: n'est pas un fichier ordinaire\n",
                    kFlashRefused,
                    {},
                    {}},
        FailureCase{"ApplicationPastAnyFlash",
                    [](ConsoleBench& b) {
                        // 32 × 1024 × 1024 + 1 = 33554433, one byte over the 33554432 named in the
                        // expected message, so the row sits right at the limit. Growing the file
                        // this way writes no data, which keeps the row quick.
                        std::filesystem::resize_file(b.folder.file("KL760.h86"),
                                                     32u * 1024u * 1024u + 1u);
                    },
                    Peer::QuietLine,
                    {"flash", "KL760.h86"},
                    1,
                    "kl720 flash: application KL760.h86: trop grand (33554433 octets, au plus "
                    "33554432)\n",
                    kFlashRefused,
                    {},
                    {}},
        FailureCase{"ImageIsAPipe",
                    [](ConsoleBench& b) { ASSERT_EQ(::mkfifo(b.image.c_str(), 0600), 0); },
                    Peer::QuietLine,
                    {"restore", "KL720.sav"},
                    1,
                    "kl720 restore: image KL720.sav: n'est pas un fichier ordinaire\n",
                    kRestoreRefused,
                    {},
                    {}},
        FailureCase{"ImageFolderTakesNoNewFile",
                    [](ConsoleBench& b) {
                        // The folder must exist before it is marked, and it is made inside the
                        // working folder so that the rest of that folder stays writable.
                        std::filesystem::create_directory(b.folder.file("locked"));
                        markUnwritable(b.folder.file("locked"), true);
                    },
                    Peer::QuietLine,
                    {"backup", "locked/KL720.sav"},
                    1,
                    "kl720 backup: image locked/KL720.sav: Accès au fichier refusé.\n",
                    kBackupRefused,
                    {},
                    [](ConsoleBench& b, const ConsoleResult&) {
                        // An immutable folder cannot be emptied or removed, even by an
                        // administrator, so the mark must be lifted before the working folder can
                        // be cleared. This is reached even after a mismatch, because the
                        // comparisons before it are EXPECTs.
                        markUnwritable(b.folder.file("locked"), false);
                    }},
        FailureCase{"ImageIsAFolder",
                    [](ConsoleBench& b) { std::filesystem::create_directory(b.image); },
                    Peer::QuietLine,
                    {"backup", "--force", "KL720.sav"},
                    1,
                    "kl720 backup: image KL720.sav: est un dossier\n",
                    kBackupRefused,
                    {},
                    {}},
    };
}

// Puts the rows of one host first, then those common to both. Row names become test names, so they
// must be unique within one returned table; PortMissing is written twice, but a given host gets
// only one of them. {folder} is still unreplaced in the rows returned.
inline std::vector<FailureCase> consoleFailureCases(ConsoleHost host) {
    std::vector<FailureCase> cases;
    if (host == ConsoleHost::Linux) {
        cases.push_back(FailureCase{
            "PortMissing",
            [](ConsoleBench& b) {
                // A link whose target does not exist: the name COM1 is there but leads to no port.
                // The row has no peer, as a quiet line would be linked under port 1 itself.
                ASSERT_EQ(::symlink(b.folder.file("gone").c_str(), b.folder.file("COM1").c_str()),
                          0);
            },
            Peer::None,
            {"backup", "KL720.sav"},
            1,
            "kl720 backup: port COM1 ({folder}/COM1): aucun port de ce nom\n",
            kBackupRefused,
            {},
            {}});
        // The temporary vector lives until the loop ends, so its rows can be moved out instead of
        // copied.
        for (FailureCase& c : unusualFileCases()) {
            cases.push_back(std::move(c));
        }
    } else {
        // Asks for COM7 while the quiet line is linked as port 1, so a run that fell back to COM1
        // and sent something would be caught.
        cases.push_back(FailureCase{"PortMissing",
                                    {},
                                    Peer::QuietLine,
                                    {"backup", "--port", "COM7", "KL720.sav"},
                                    1,
                                    "kl720 backup: port COM7: aucun port de ce nom\n",
                                    kBackupRefused,
                                    {},
                                    {}});
    }
    const std::vector<FailureCase> shared = {
        FailureCase{"PortIsNoSerialLine",
                    {},
                    Peer::None,
                    {"backup", "--port", "Sauv_720.h86", "KL720.sav"},
                    1,
                    "kl720 backup: port Sauv_720.h86: ce n'est pas un port série\n",
                    kBackupRefused,
                    {},
                    {}},
        FailureCase{"MonitorMissing",
                    [](ConsoleBench& b) { std::filesystem::remove(b.folder.file("Sauv_720.h86")); },
                    Peer::QuietLine,
                    {"backup", "KL720.sav"},
                    1,
                    "kl720 backup: moniteur {folder}/Sauv_720.h86: Fichier introuvable.\n",
                    kBackupRefused,
                    {},
                    {}},
        FailureCase{"MonitorWithALowerCaseDigit",
                    [](ConsoleBench& b) {
                        // Only the checksum digits "ea" are lower case. The record's bytes add up
                        // to 01+80+00+00+55+EA = 1C0, whose low byte is not zero, so the expected
                        // message also fixes that the character is reported rather than the sum.
                        writeText(b.folder.file("mon.h86"), ":0180000055ea\r\n:00000001FF\r\n");
                    },
                    Peer::QuietLine,
                    {"flash", "--monitor", "mon.h86", "KL760.h86"},
                    1,
                    "kl720 flash: moniteur mon.h86: Caractère non ASCII\n",
                    kFlashRefused,
                    {},
                    {}},
        FailureCase{"MonitorEmpty",
                    [](ConsoleBench& b) { writeText(b.folder.file("bootstra.h86"), ""); },
                    Peer::QuietLine,
                    {"flash", "KL760.h86"},
                    1,
                    "kl720 flash: moniteur {folder}/bootstra.h86: Lecture au-delà de la fin de "
                    "fichier.\n",
                    kFlashRefused,
                    {},
                    {}},
        FailureCase{"ApplicationMissing",
                    {},
                    Peer::QuietLine,
                    {"flash", "KL999.h86"},
                    1,
                    "kl720 flash: application KL999.h86: Fichier introuvable.\n",
                    kFlashRefused,
                    {},
                    {}},
        FailureCase{"ApplicationWithAWrongChecksum",
                    [](ConsoleBench& b) {
                        // The first record is right: 02+00+00+02+20+00+DC = 100, low byte zero.
                        // The second gives 02+10+20+00+01+02+0A = 3F, so it is the one that must
                        // be rejected.
                        writeText(b.folder.file("bad.h86"),
                                  ":020000022000DC\r\n:0210200001020A\r\n:00000001FF\r\n");
                    },
                    Peer::QuietLine,
                    {"flash", "bad.h86"},
                    1,
                    "kl720 flash: application bad.h86: Checksum d'enregistrement incorrecte\n",
                    kFlashRefused,
                    {},
                    {}},
        FailureCase{"ImageMissing",
                    {},
                    Peer::QuietLine,
                    {"restore", "KL720.sav"},
                    1,
                    "kl720 restore: image KL720.sav: Fichier introuvable.\n",
                    kRestoreRefused,
                    {},
                    {}},
        FailureCase{"ImageWithAWrongGroupChecksum",
                    [](ConsoleBench& b) {
                        Bytes damaged = imageOf(otherData(3));
                        // Groups take 17 bytes, 16 of data and a checksum, so this flips one bit
                        // at offset 5104, in group 300 counted from 0. It is done after imageOf,
                        // so the group's checksum no longer fits while the file's length stays
                        // right.
                        damaged[17 * 300 + 4] ^= 0x01;
                        writeBytes(b.image, damaged);
                    },
                    Peer::QuietLine,
                    {"restore", "KL720.sav"},
                    1,
                    "kl720 restore: Défaut de données du fichier de sauvegarde: Fichier de "
                    "sauvegarde incomplet ou altéré (KL720.sav)\n",
                    kRestoreRefused,
                    {},
                    {}},
        FailureCase{"ImageOneByteShort",
                    [](ConsoleBench& b) {
                        Bytes shortImage = imageOf(otherData(3));
                        // The content is left as imageOf made it and only the length is wrong:
                        // 8703 bytes instead of 8704.
                        shortImage.pop_back();
                        writeBytes(b.image, shortImage);
                    },
                    Peer::QuietLine,
                    {"restore", "KL720.sav"},
                    1,
                    "kl720 restore: Défaut de données du fichier de sauvegarde: Fichier de "
                    "sauvegarde incomplet ou altéré (KL720.sav)\n",
                    kRestoreRefused,
                    {},
                    {}},
        FailureCase{"ImageFolderMissing",
                    {},
                    Peer::QuietLine,
                    {"backup", "nowhere/KL720.sav"},
                    1,
                    "kl720 backup: image nowhere/KL720.sav: Fichier introuvable.\n",
                    kBackupRefused,
                    {},
                    {}},
        FailureCase{"InstrumentDoesNotAnswer",
                    {},
                    Peer::QuietLine,
                    {"backup", "KL720.sav"},
                    1,
                    kSilentLoaderLines,
                    "kl720 backup: échec après ",
                    {0x00},
                    {}},
        // Known before the first byte: the instrument is not left in its monitor.
        FailureCase{"ReplacingRefusedWithoutATerminal",
                    earlierImage,
                    Peer::QuietLine,
                    {"backup", "KL720.sav"},
                    1,
                    "Fichier de sauvegarde déjà existant!: Voulez-vous le remplacer? non: pas de "
                    "terminal pour répondre (--force répond oui)\n",
                    "kl720 backup: abandonné sur réponse non, rien n'a été envoyé",
                    {},
                    [](ConsoleBench& b, const ConsoleResult& result) {
                        earlierImageIntact(b, result);
                        const auto rows = journalRows(b.folder.file("Journal_KL720.csv"));
                        // Must be an ASSERT: the next line indexes the first row. The single row
                        // also shows that a run abandoned before sending anything is still
                        // journaled.
                        ASSERT_EQ(rows.size(), 1u);
                        EXPECT_EQ(rows[0].at(kJournalResult), "non");
                    }},
        FailureCase{"ProtectedFlashRefusedWithoutATerminal",
                    [](ConsoleBench& b) { b.config.protectedSectors[5] = true; },
                    Peer::Instrument,
                    {"flash", "KL760.h86"},
                    1,
                    "ATTENTION: Flash protégée!: Voulez-vous continuer? non: pas de terminal pour "
                    "répondre (--yes répond oui)\n",
                    "kl720 flash: abandonné sur réponse non après ",
                    {},
                    [](ConsoleBench& b, const ConsoleResult& result) {
                        // The sector report has to be in the output, as the question is asked only
                        // after the instrument has told which sectors are protected.
                        EXPECT_NE(result.out.find("\nSecteur 5: protégé \n"), std::string::npos)
                            << result.out;
                        EXPECT_EQ(result.out.find("Effacement"), std::string::npos);
                        // Stopped before its flash file is read, so that the comparison is made on
                        // a file the simulator no longer works on.
                        b.instrument->stop();
                        const Bytes flash = readBytes(b.flashImage);
                        ASSERT_EQ(flash.size(), kFlashBytes);
                        // Covers the whole flash, not just sector 5. ASSERT ends at the first
                        // changed address instead of reporting each one, and the size check above
                        // keeps the index in range.
                        for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
                            ASSERT_EQ(flash[address], untouchedByte(address)) << address;
                        }
                    }},
        FailureCase{
            "BackupStreamStops",
            [](ConsoleBench& b) {
                earlierImage(b);
                // Breaks the stream at count 4000, short of the 8704 bytes of an image. --force in
                // the arguments gets the run past the replacement question, so that the earlier
                // image is at stake when the data stop.
                b.config.faults = {{sim::Step::BackupByte, 4000, sim::FaultKind::StopSending}};
            },
            Peer::Instrument,
            {"backup", "--force", "KL720.sav"},
            1,
            "Défaut de communication: Donnée non reçue\n",
            "kl720 backup: échec après ",
            {},
            earlierImageIntact},
        FailureCase{"VerifyAgainstASilentInstrument",
                    earlierImage,
                    Peer::QuietLine,
                    {"verify", "KL720.sav"},
                    1,
                    kSilentLoaderLines,
                    "kl720 verify: échec après ",
                    {0x00},
                    earlierImageIntact},
        FailureCase{"VerifyOfADamagedImage",
                    [](ConsoleBench& b) {
                        Bytes damaged = imageOf(otherData(3));
                        damaged[17 * 300 + 4] ^= 0x01;
                        writeBytes(b.image, damaged);
                    },
                    Peer::QuietLine,
                    {"verify", "KL720.sav"},
                    1,
                    "kl720 verify: Défaut de données du fichier de sauvegarde: Fichier de "
                    "sauvegarde incomplet ou altéré (KL720.sav)\n",
                    "kl720 verify: refusé, rien n'a été envoyé",
                    {},
                    {}},
        // One data byte off, its group's checksum right: the instrument's data are not the
        // image's, and nothing is written.
        FailureCase{"VerifyOfAnImageOneByteOff",
                    [](ConsoleBench& b) {
                        Bytes data = sim::sampleDataBytes();
                        // Changed before imageOf, unlike the damaged images above, so the checksum
                        // is computed over the new byte and the file is accepted. Address 0x0123
                        // falls in the 16 bytes 0x0120-0x012F, the group named in the expected
                        // output.
                        data[0x0123] ^= 0x40;
                        writeBytes(b.image, imageOf(data));
                    },
                    Peer::Instrument,
                    {"verify", "KL720.sav"},
                    1,
                    "Vérification: Données différentes: 1 octet dans 1 groupe\n",
                    "kl720 verify: échec après ",
                    {},
                    [](ConsoleBench& b, const ConsoleResult& result) {
                        EXPECT_NE(result.out.find("\n0x0120-0x012F: 1 octet différent\n"),
                                  std::string::npos)
                            << result.out;
                        // Builds the altered image again to show that verify did not correct the
                        // file from the instrument's data.
                        Bytes data = sim::sampleDataBytes();
                        data[0x0123] ^= 0x40;
                        EXPECT_TRUE(readBytes(b.image) == imageOf(data));
                        EXPECT_TRUE(ImageFileWriter::pendingFilesBeside(b.image).empty());
                    }}};
    cases.insert(cases.end(), shared.begin(), shared.end());
    return cases;
}

// Runs case `c` on `bench`; `withFolder` gives the expected standard error with {folder} replaced
// by the working folder as the program names it.
inline void expectFailure(ConsoleBench& bench, const FailureCase& c,
                          const std::function<std::string(const std::string&)>& withFolder) {
    if (c.prepare) {
        c.prepare(bench);
    }
    // Declared outside the branch so that the line stays open during the run and can still be read
    // after it.
    std::optional<sim::PseudoTerminal> quietLine;
    if (c.peer == Peer::QuietLine) {
        quietLine.emplace();
        quietLine->linkAsPort(bench.folder.path(), 1);
    } else if (c.peer == Peer::Instrument) {
        bench.startInstrument();
    }

    const ConsoleResult result = bench.run(c.arguments);

    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(result.err, withFolder(c.errors));
    // rfind with position 0 tries only the start of the line, so 0 means that the prefix matches.
    EXPECT_EQ(lastLine(result.out).rfind(c.lastLineStart, 0), 0u) << result.out;
    if (quietLine) {
        Bytes received;
        // The condition tests whether a byte came, not its value, so a received 0x00 is kept and
        // does not end the loop. Reading stops the first time readByte(100) returns nothing.
        while (const auto byte = quietLine->readByte(100)) {
            received.push_back(*byte);
        }
        EXPECT_EQ(received, c.sentOnQuietLine);
    }
    if (c.alsoCheck) {
        c.alsoCheck(bench, result);
    }
}

}  // namespace kl720::test
