/*
 * Checks what BatchBoard writes for several ports at once. Without a terminal, lines go straight
 * to out or err, each marked with its port's name, even from many threads. On a terminal, progress
 * and lines update one live row per port, and refresh redraws the rows in place if something
 * changed. Error lines still go whole to err, and after close the board writes plain marked lines
 * again.
 */
#include "console/batch/batch_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "doubles/test_files.h"

// The console during a batch: live lines that stay in place on a terminal, whole lines marked with
// their port otherwise.

namespace kl720 {
namespace {

using test::linesOf;

// Counts characters and not bytes: in UTF-8 a byte of the form 10xxxxxx continues a character. "é"
// takes two bytes and "…" three, yet each counts as one.
std::size_t characters(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }));
}

TEST(BatchBoard, PlainLinesOfManyThreadsStayWholeAndMarked) {
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::string> names;
    for (int n = 1; n <= 16; ++n) {
        names.push_back("COM" + std::to_string(n));
    }
    BatchBoard board(out, err, false, names);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The index is captured by value because the loop goes on changing it; the board is shared
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&board, i] {
            // Every tenth line is an error, so a thread sends 20 lines to err and 180 to out.
            for (int k = 0; k < 200; ++k) {
                board.line(i, k % 10 == 0,
                           "ligne " + std::to_string(k) + " de " + std::to_string(i + 1));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 16u * 180u);
    for (const std::string& line : lines) {
        const std::size_t colon = line.find(": ligne ");
        ASSERT_NE(colon, std::string::npos) << line;
        // The number after "COM" must equal the one that ends the line: "COM12: ligne 7 de 12". A
        // line mixed from two threads would break this or the line count.
        const std::string port = line.substr(0, colon);
        EXPECT_TRUE(line.ends_with(" de " + port.substr(3))) << line;
    }
    EXPECT_EQ(linesOf(err.str()).size(), 16u * 20u);
}

TEST(BatchBoard, LiveLinesStayInPlaceWithinEightyColumns) {
    std::ostringstream out;
    std::ostringstream err;
    BatchBoard board(out, err, true, {"COM1", "ttyUSB10"});
    board.refresh();
    const std::string first = out.str();
    // The cursor-up sequence ends in a capital A, and neither port name contains one.
    EXPECT_EQ(first.find("A"), std::string::npos);  // nothing to move up over yet
    EXPECT_EQ(linesOf(first).size(), 2u);

    out.str("");
    // The first port has progress but no message yet, so its row still ends with "en attente"; the
    // second has a message too long for the row and must be cut.
    board.progress(0, {"Vérification", 45, 3900, 8704, 960});
    board.line(1, false,
               " Effacement du secteur 12 avec un texte bien plus long que la ligne, "
               "é è à ç ");
    board.refresh();
    const std::string second = out.str();
    EXPECT_TRUE(second.starts_with("\x1b[2A")) << second;
    const std::vector<std::string> lines = linesOf(second);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        // Drops the control codes: the visible text starts after the last erase sequence, which is
        // three bytes long.
        const std::string shown = line.substr(line.rfind("\x1b[K") + 3);
        EXPECT_LE(characters(shown), 79u) << shown;
    }
    EXPECT_NE(lines[0].find("COM1      Vérification  45 %     960 o/s  en attente"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("ttyUSB10  "), std::string::npos);
    EXPECT_NE(lines[1].find("  Effacement du secteur 12"), std::string::npos) << lines[1];

    out.str("");
    board.refresh();
    EXPECT_EQ(out.str(), "");  // nothing changed

    // An error doesn't wait for refresh: it goes to err at once, and the live rows are erased and
    // redrawn around it.
    board.line(1, true, "Défaut de communication");
    EXPECT_EQ(err.str(), "ttyUSB10: Défaut de communication\n");
    EXPECT_TRUE(out.str().starts_with("\x1b[2A\r\x1b[J")) << out.str();  // erased, then drawn again
    EXPECT_EQ(linesOf(out.str()).size(), 2u);

    board.close();
    // Cleared after close, so just the plain line written afterwards is compared.
    out.str("");
    board.line(0, false, "après la fin");
    EXPECT_EQ(out.str(), "COM1: après la fin\n");
}

// A device's name under /dev/serial/by-id/ runs to a hundred characters, and a link's name may
// hold accents: the live lines keep the name's end in a column of their own, within 79 columns,
// and every line written whole keeps the whole name.
TEST(BatchBoard, LongNamesShowTheirEndOnTheLiveLinesAndWholeElsewhere) {
    const std::string byId =
        "usb-FTDI_FT232R_USB_UART_A12345" + std::string(60, 'x') + "-if00-port0";
    const std::string accented = "liaison_étalonnage_" + std::string(70, 'e') + "_é2";
    std::ostringstream out;
    std::ostringstream err;
    BatchBoard board(out, err, true, {byId, accented, "COM1"});
    board.progress(0, {"Sauvegarde", 12, 1000, 8704, 960});
    board.line(1, false, "Chargement du moniteur");
    board.refresh();
    const std::vector<std::string> lines = linesOf(out.str());
    ASSERT_EQ(lines.size(), 3u) << out.str();
    std::vector<std::string> shown;
    for (const std::string& line : lines) {
        shown.push_back(line.substr(line.rfind("\x1b[K") + 3));
        EXPECT_LE(characters(shown.back()), 79u) << shown.back();
    }
    // The name column is 20 characters wide, "…" and the last 19 of the name, followed by two
    // spaces. The accented name gives 1 + 16 + 3 = 20, so the cut counts characters and never
    // splits an "é". "COM1" is padded with 18 spaces to the same 22.
    EXPECT_TRUE(shown[0].starts_with("…" + byId.substr(byId.size() - 19) + "  Sauvegarde"))
        << shown[0];
    EXPECT_TRUE(shown[1].starts_with("…" + std::string(16, 'e') + "_é2  ")) << shown[1];
    EXPECT_NE(shown[1].find("Chargement du moniteur"), std::string::npos) << shown[1];
    EXPECT_TRUE(shown[2].starts_with("COM1" + std::string(18, ' '))) << shown[2];

    board.line(0, true, "Défaut de communication");
    EXPECT_EQ(err.str(), byId + ": Défaut de communication\n");
    board.close();
    out.str("");
    board.line(1, false, "après la fin");
    EXPECT_EQ(out.str(), accented + ": après la fin\n");
}

}  // namespace
}  // namespace kl720
