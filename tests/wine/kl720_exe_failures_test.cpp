#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "simulator/pseudo_terminal.h"
#include "tests/console/console_bench.h"

// kl720.exe under Wine when a run cannot start or does not complete: the exit status, the one
// line on standard error and the last line, as a script on Windows sees them. The program sees
// the working folder as Wine shows it (Z: and the Linux path) and names ports as Windows does.

namespace kl720::test {
namespace {

enum class Peer {
    None,        // nothing on COM1
    QuietLine,   // a line that records what it receives and never answers
    Instrument,  // the simulated KL720
};

struct FailureCase {
    const char* name;
    std::function<void(ConsoleBench&)> prepare;
    Peer peer;
    std::vector<std::string> arguments;
    int status;
    std::string errors;  // the whole standard error; {folder} is the folder as Windows names it
    std::string lastLineStart;
    Bytes sentOnQuietLine;
    std::function<void(ConsoleBench&, const ConsoleResult&)> alsoCheck;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

// The Linux folder as a Windows program under Wine names it: on the drive Z:, which is /.
std::string windowsFolder(const std::string& folder) {
    std::string name = "Z:" + folder;
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        }
    }
    return name;
}

// The working folder's files as the Windows program names them: "\" between folder and name.
std::string withFolder(std::string text, const std::string& folder) {
    const std::string mark = "{folder}/";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
        text.replace(at, mark.size(), windowsFolder(folder) + "\\");
    }
    return text;
}

const Bytes kEarlierImage = imageOf(otherData(7));

void earlierImage(ConsoleBench& bench) {
    writeBytes(bench.image, kEarlierImage);
}

void earlierImageIntact(ConsoleBench& bench, const ConsoleResult&) {
    EXPECT_TRUE(readBytes(bench.image) == kEarlierImage);
    EXPECT_FALSE(std::filesystem::exists(bench.image + ".new"));
}

class Kl720ExeFailure : public ConsoleBench, public testing::WithParamInterface<FailureCase> {};

TEST_P(Kl720ExeFailure, EndsWithItsStatusAndOneClearLine) {
    const FailureCase& c = GetParam();
    if (c.prepare) {
        c.prepare(*this);
    }
    std::optional<sim::PseudoTerminal> quietLine;
    if (c.peer == Peer::QuietLine) {
        quietLine.emplace();
        quietLine->linkAsPort(folder.path(), 1);
    } else if (c.peer == Peer::Instrument) {
        startInstrument();
    }

    const ConsoleResult result = run(c.arguments);

    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    EXPECT_EQ(result.err, withFolder(c.errors, folder.path()));
    EXPECT_EQ(lastLine(result.out).rfind(c.lastLineStart, 0), 0u) << result.out;
    if (quietLine) {
        Bytes received;
        while (const auto byte = quietLine->readByte(100)) {
            received.push_back(*byte);
        }
        EXPECT_EQ(received, c.sentOnQuietLine);
    }
    if (c.alsoCheck) {
        c.alsoCheck(*this, result);
    }
}

const std::string kBackupRefused = "kl720 backup: refusé, rien n'a été envoyé";
const std::string kFlashRefused = "kl720 flash: refusé, rien n'a été envoyé";
const std::string kRestoreRefused = "kl720 restore: refusé, rien n'a été envoyé";

INSTANTIATE_TEST_SUITE_P(
    Cases, Kl720ExeFailure,
    testing::Values(
        FailureCase{"PortMissing",
                    {},
                    Peer::QuietLine,
                    {"backup", "--port", "COM7", "KL720.sav"},
                    1,
                    "kl720 backup: port COM7: aucun port de ce nom\n",
                    kBackupRefused,
                    {},
                    {}},
        FailureCase{"PortIsNoSerialLine",
                    {},
                    Peer::QuietLine,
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
        FailureCase{"ApplicationMissing",
                    {},
                    Peer::QuietLine,
                    {"flash", "KL999.h86"},
                    1,
                    "kl720 flash: application KL999.h86: Fichier introuvable.\n",
                    kFlashRefused,
                    {},
                    {}},
        FailureCase{"ImageWithAWrongGroupChecksum",
                    [](ConsoleBench& b) {
                        Bytes damaged = imageOf(otherData(3));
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
        FailureCase{"InstrumentDoesNotAnswer",
                    {},
                    Peer::QuietLine,
                    {"backup", "KL720.sav"},
                    1,
                    "Défaut de communication: Initialisation: Caractère D5h non recu\n",
                    "kl720 backup: échec après ",
                    {0x00},
                    {}},
        FailureCase{"ReplacingRefusedWithoutATerminal",
                    earlierImage,
                    Peer::Instrument,
                    {"backup", "KL720.sav"},
                    1,
                    "Fichier de sauvegarde déjà existant!: Voulez-vous le remplacer? non: pas de "
                    "terminal pour répondre (--force répond oui)\n",
                    "kl720 backup: abandonné sur réponse non après ",
                    {},
                    earlierImageIntact},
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
                        EXPECT_NE(result.out.find("\nSecteur 5: protégé \n"), std::string::npos)
                            << result.out;
                        EXPECT_EQ(result.out.find("Effacement"), std::string::npos);
                        b.instrument->stop();
                        const Bytes flash = readBytes(b.flashImage);
                        ASSERT_EQ(flash.size(), kFlashBytes);
                        for (std::uint32_t address = 0; address < kFlashBytes; ++address) {
                            ASSERT_EQ(flash[address], untouchedByte(address)) << address;
                        }
                    }},
        FailureCase{
            "BackupStreamStops",
            [](ConsoleBench& b) {
                earlierImage(b);
                b.config.faults = {{sim::Step::BackupByte, 4000, sim::FaultKind::StopSending}};
            },
            Peer::Instrument,
            {"backup", "--force", "KL720.sav"},
            1,
            "Défaut de communication: Donnée non reçue\n",
            "kl720 backup: échec après ",
            {},
            earlierImageIntact}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kl720::test
