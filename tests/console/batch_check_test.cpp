/*
 * Sets up bench requests and checks what batchProblem answers: nothing for a bench that may go
 * ahead, or the exact line that refuses it. The fixture's request makes a run whose files lie in a
 * temporary folder, and problem passes it on with that folder. A test that needs links or folders
 * creates them first, because the answer depends on where the names lead.
 */
#include "console/checks/batch_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/request/instrument_ports.h"
#include "doubles/temp_folder.h"

// What makes the ports and images of a bench refused before anything opens: names that would
// garble its lines, and images that lead to one file however they are named.

namespace kl720::test {
namespace {

namespace fs = std::filesystem;

class BatchCheck : public testing::Test {
  protected:
    ConsoleRequest request(ConsoleCommand command, std::vector<std::string> ports,
                           const std::string& image) const {
        ConsoleRequest request;
        request.command = command;
        request.file = folder.file(image);
        // Comes after request.file is set, as the image of each port is made from that pattern:
        // img_{port}.sav gives img_COM1.sav for COM1.
        request.instruments = instrumentPorts(command, request.file, ports, {});
        request.journal = folder.file("Journal_KL720.csv");
        return request;
    }
    std::optional<std::string> problem(const ConsoleRequest& request) const {
        return batchProblem(request, folder.path());
    }

    TempFolder folder;
};

TEST_F(BatchCheck, ImagesOfTheirOwnMakeABench) {
    for (const ConsoleCommand command :
         {ConsoleCommand::Backup, ConsoleCommand::Restore, ConsoleCommand::Verify}) {
        EXPECT_EQ(problem(request(command, {"COM1", "COM2", "COM3"}, "img_{port}.sav")),
                  std::nullopt);
    }
}

#ifndef _WIN32  // the links are the POSIX file systems' own
TEST_F(BatchCheck, TwoImagesThatLeadToOneFileAreRefusedForEveryCommandThatTakesOne) {
    fs::create_symlink("img_COM1.sav", folder.file("img_COM2.sav"));  // not there yet
    // Here the link is a folder's, and the two paths differ before their last part:
    // s_COM2/KL720.sav leads to s_COM1/KL720.sav, a file that does not exist yet either.
    fs::create_directory(folder.file("s_COM1"));
    fs::create_symlink("s_COM1", folder.file("s_COM2"));
    for (const ConsoleCommand command :
         {ConsoleCommand::Backup, ConsoleCommand::Restore, ConsoleCommand::Verify}) {
        EXPECT_EQ(problem(request(command, {"COM1", "COM2"}, "img_{port}.sav")),
                  "--port COM1 et --port COM2: une seule et même image " +
                      folder.file("img_COM1.sav") + " et " + folder.file("img_COM2.sav"));
        // COM3 comes first and clashes with nothing, so the refusal must name the pair that does
        // and not the first two ports.
        EXPECT_EQ(problem(request(command, {"COM3", "COM1", "COM2"}, "s_{port}/KL720.sav")),
                  "--port COM1 et --port COM2: une seule et même image " +
                      folder.file("s_COM1/KL720.sav") + " et " + folder.file("s_COM2/KL720.sav"));
    }
}

TEST_F(BatchCheck, AJournalThatLeadsToAnImageNotYetWrittenIsRefused) {
    fs::create_symlink("img_COM2.sav", folder.file("Journal_KL720.csv"));
    EXPECT_EQ(problem(request(ConsoleCommand::Backup, {"COM1", "COM2"}, "img_{port}.sav")),
              "--journal " + folder.file("Journal_KL720.csv") + ": c'est aussi l'image " +
                  folder.file("img_COM2.sav"));
}
#endif

TEST_F(BatchCheck, APortWhoseNameWouldStartAnotherLineIsRefusedAndShownHarmless) {
    const struct {
        std::string port;
        std::string shown;
    } cases[] = {
        {"./a\nCOM1", "./a?COM1"},
        {"/dev/tty\x1b[2J", "/dev/tty?[2J"},
        {"./tab\there", "./tab?here"},
    };
    for (const auto& c : cases) {
        // The good port comes first, so the check has to go past it. The control character alone
        // is replaced: what follows the escape, [2J, stays.
        EXPECT_EQ(problem(request(ConsoleCommand::Flash, {"COM1", c.port}, "a.h86")),
                  "--port " + c.shown +
                      ": son nom contient un caractère de commande (fin de ligne, tabulation...), "
                      "qui brouillerait ses lignes")
            << c.shown;
    }
}

}  // namespace
}  // namespace kl720::test
