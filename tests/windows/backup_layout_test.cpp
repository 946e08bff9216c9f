/*
 * Builds the backup window on a bench and compares its controls with a table of expected looks.
 * differences() gives the deviations of one control as strings, so an empty list is a match. The
 * remaining cases cover what needs a closer look than the table gives: the blanks and wrapping of
 * the guide lines, the frame of the shown window, the menu and the focus order. Each case gets a
 * new bench and a new window.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "backuptool/window/backup_window.h"
#include "tests/windows/layout_expectation.h"
#include "tests/windows/window_bench.h"
#include "windows_common/qt_colours.h"

namespace kl720::gui::test {
namespace {

// Positions count from the named parent: Button2 at x 16 in Panel1, which itself starts at x 80,
// stands at x 96 of the client area, straight below Button1. std::nullopt leaves the text out of
// the expectation, which Label1 and Label2 need because they show paths in the bench's temporary
// folder. An empty string, as for Edit1, does state a text.
const ControlLook kBackupControls[] = {
    {"Lb_Titre_boot",
     "QLabel",
     "client",
     {35, 209, 0, 0},
     "Initialisation KL720:",
     16,
     true,
     kNavy,
     kGrey},
    {"Lb_etat_boot", "QLabel", "client", {191, 209, 0, 0}, "Etat inactif", 16, true, kTeal, kGrey},
    {"Lb_Titre_flash",
     "QLabel",
     "client",
     {35, 304, 0, 0},
     "Transfert données:",
     16,
     true,
     kNavy,
     kGrey},
    {"Lb_etat_flash", "QLabel", "client", {191, 304, 0, 0}, "Etat inactif", 16, true, kTeal, kGrey},
    {"Gauge2", "QProgressBar", "client", {35, 328, 225, 25}, std::nullopt, 13, true},
    {"Label1", "QLabel", "client", {35, 261, 0, 0}, std::nullopt, 11, false, kBlack},
    {"Label2", "QLabel", "client", {35, 140, 0, 0}, std::nullopt, 13, false, kBlack},
    {"Gauge1", "QProgressBar", "client", {35, 233, 225, 25}, std::nullopt, 13, true},
    {"Lb_adresse_ecrit0", "QLabel", "client", {283, 332, 0, 0}, "", 13, true, kBlack},
    {"SpeedButton1", "QToolButton", "client", {0, 2, 73, 71}},
    {"Lb_Titre_Fichier",
     "QLabel",
     "client",
     {35, 114, 0, 0},
     "Fichier de sauvegarde:",
     16,
     true,
     kNavy},
    {"Lb_Titr_Mod_Empl", "QLabel", "client", {514, 88, 0, 0}, "Mode d'emploi:", 16, true, kNavy},
    {"Lb_Mod_Empl1",
     "QLabel",
     "client",
     {376, 130, 0, 0},
     "1 - Sélection du fichier de sauvegarde: commande \"Fichiers - sélection\".",
     13,
     false,
     kBlack},
    {"Lb_Mod_Empl2",
     "QLabel",
     "client",
     {376, 160, 0, 0},
     "2 - Sélection du port de communication utilisé pour le PC.",
     13,
     false,
     kBlack},
    {"Lb_Mod_Empl3",
     "QLabel",
     "client",
     {376, 190, 0, 0},
     "3 - Mettre hors tension le KL720.",
     13,
     false,
     kBlack},
    {"Lb_Mod_Empl4",
     "QLabel",
     "client",
     {376, 220, 410, 32},
     "4 - Brancher le cordon de liaison entre le port COM du PC et la prise"
     "         imprimante du KL720.",
     13,
     false,
     kBlack},
    {"Lb_Mod_Empl5",
     "QLabel",
     "client",
     {376, 258, 369, 31},
     "5 - Mettre sous tension le KL720 sans protection métrologique"
     "       (vis de plombage de la face arrière dévissée complètement).",
     13,
     false,
     kBlack},
    {"Lb_Mod_Empl6",
     "QLabel",
     "client",
     {376, 297, 0, 0},
     "6 - Bouton \"KL720 --> PC\": sauvegarde ou \"PC --> KL720\": restitution.",
     13,
     false,
     kBlack},
    {"Lb_Mod_Empl7",
     "QLabel",
     "client",
     {376, 327, 0, 0},
     "7 - Enlever le cordon de liaison PC-KL720..",
     13,
     false,
     kBlack},
    {"Lb_Mod_Empl8",
     "QLabel",
     "client",
     {376, 357, 0, 0},
     "8 - Mettre hors, puis sous tension le KL720 pour travailler.",
     13,
     false,
     kBlack},
    {"Panel1", "QFrame", "client", {80, 0, 721, 72}},
    {"Image1", "QLabel", "Panel1", {208, 8, 505, 57}},
    {"Vitesse", "QComboBox", "Panel1", {128, 36, 65, 24}, "38400"},
    {"Port", "QComboBox", "Panel1", {128, 8, 65, 24}, "COM1"},
    {"Button2", "QPushButton", "Panel1", {16, 40, 97, 25}, "PC --> KL720"},
    {"Button1", "QPushButton", "client", {96, 8, 97, 25}, "KL720 --> PC"},
    {"Edit1", "QLineEdit", "client", {35, 438, 393, 24}, ""},
};

// The order of the members matters: the bench makes its folder current and links COM1 before the
// window starts up there, and the window is destroyed before its bench.
class BackupLayoutTest : public ::testing::Test {
  protected:
    WindowBench bench;
    BackupWindow window{bench.boxes};
};

TEST_F(BackupLayoutTest, EveryControlHasItsPlaceTextFontAndColours) {
    // EXPECT rather than ASSERT lets the loop go on, so one run reports the deviations of the
    // whole table.
    for (const ControlLook& look : kBackupControls) {
        EXPECT_EQ(differences(window, look), std::vector<std::string>{}) << look.name;
    }
}

TEST_F(BackupLayoutTest, WrappedGuideLinesKeepTheirInnerBlanks) {
    // The array counts from 0 and the object names from 1, so index 3 is Lb_Mod_Empl4.
    const QString line4 = window.form().Lb_Mod_Empl[3]->text();
    // The words on both sides are part of the searched text, so the run of blanks between them has
    // to match exactly; a shorter or longer run is not found.
    EXPECT_TRUE(line4.contains(QStringLiteral("prise         imprimante")));
    EXPECT_FALSE(line4.contains(QStringLiteral("prise          imprimante")));
    const QString line5 = window.form().Lb_Mod_Empl[4]->text();
    EXPECT_TRUE(line5.contains(QStringLiteral("métrologique       (vis")));
    EXPECT_FALSE(line5.contains(QStringLiteral("métrologique        (vis")));
    EXPECT_TRUE(window.form().Lb_Mod_Empl[3]->wordWrap());
    EXPECT_TRUE(window.form().Lb_Mod_Empl[4]->wordWrap());
}

TEST_F(BackupLayoutTest, WindowCaptionPlaceSizeAndHiddenTrace) {
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }, 2000));
    // Runs the event loop a little longer, so that events still queued after the show are handled
    // before the frame is measured.
    QTest::qWait(20);
    EXPECT_EQ(textOf(window.windowTitle()),
              "Sauvegarde et restitution des données du KL720 version 2.0");
    // frameGeometry() takes in the title bar and borders that the window system adds, which
    // geometry() leaves out.
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(110, 92));
    EXPECT_EQ(window.frameGeometry().size(), QSize(812, 558));
    EXPECT_EQ(window.palette().color(QPalette::Window), buttonFaceColour());
    EXPECT_TRUE(window.font().bold());
    // A child of a hidden window is never visible, so this check means something only after the
    // wait above.
    EXPECT_FALSE(window.form().Edit1->isVisible());
}

TEST_F(BackupLayoutTest, MenuFichiersHoldsItsFourCommandsInOrder) {
    const QList<QAction*> menus = window.menuBar()->actions();
    // Stops the case here when the menu is missing, as menus[0] is read next.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(textOf(menus[0]->text()), "Fichiers");
    std::vector<std::pair<std::string, std::string>> commands;
    for (QAction* command : menus[0]->menu()->actions()) {
        commands.emplace_back(textOf(command->objectName()), textOf(command->text()));
    }
    // The vectors compare in order, and the names do not follow the places: Fichier2 comes third,
    // after restitution1.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Fichier1", "sauvegarde"},
        {"restitution1", "restitution"},
        {"Fichier2", "sélection"},
        {"exit1", "sortie"}};
    EXPECT_EQ(commands, expected);
}

TEST_F(BackupLayoutTest, FocusGoesFromTheBackupButtonIntoTheBand) {
    // The list begins with the control the walk starts from. Since it is compared whole, a stop at
    // SpeedButton1 or Edit1 would fail the case.
    const std::vector<std::string> expected = {"Button1", "Vitesse", "Port", "Button2"};
    EXPECT_EQ(focusOrder(window.form().Button1), expected);
}

}  // namespace
}  // namespace kl720::gui::test
