/*
 * Runs the backup window from start-up to closing in a bench folder, and reads the effects back
 * from the settings files, the form, the line settings of COM1 and the recorded message boxes. The
 * start-up cases build their own window, because the folder has to be prepared before the
 * constructor reads it. The others share a fixture whose window has already started in an empty
 * folder.
 */
#include "backuptool/window/backup_window.h"

#include <gtest/gtest.h>

#include <QTest>

#include "tests/windows/window_bench.h"
#include "windows_qt/qt_selectors.h"

namespace kl720::gui::test {
namespace {

TEST(BackupWindowStartUp, AnEmptyFolderGetsItsSettingsFilesAndCom1At38400) {
    WindowBench bench;
    BackupWindow window(bench.boxes);
    EXPECT_EQ(bench.readText("Port_com.txt"), "1");
    EXPECT_EQ(bench.readText("Vits_com.txt"), "38400");
    EXPECT_EQ(bench.readText("Namesave.txt"), bench.folder() + "/KL720.sav");
    // Needs exists(), as readText() gives an empty string for a missing file too.
    EXPECT_FALSE(bench.exists("type_logiciel.txt"));

    const BackupForm& form = window.form();
    EXPECT_EQ(textOf(shownText(*form.Port)), "COM1");
    EXPECT_EQ(textOf(shownText(*form.Vitesse)), "38400");
    EXPECT_EQ(textOf(form.Label1->text()), bench.folder() + "/Sauv_720.h86");
    EXPECT_EQ(textOf(form.Label2->text()), bench.folder() + "/KL720.sav");
    EXPECT_EQ(textOf(form.Lb_adresse_ecrit0->text()), "");
    EXPECT_EQ(window.port().openPortNumber(), 1);
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 38400u);
    EXPECT_EQ(bench.com1().lineSettings().stopBits, 2u);
    EXPECT_TRUE(bench.boxes.shown.empty());
}

TEST(BackupWindowStartUp, AnAbsentRememberedPortFallsBackToCom1AndStaysShown) {
    WindowBench bench;
    // Written before the window is built. The bench links COM1 alone, so the remembered port 3
    // cannot be opened.
    bench.writeText("Port_com.txt", "3");
    bench.writeText("Vits_com.txt", "19200");
    BackupWindow window(bench.boxes);
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "notice");
    EXPECT_EQ(bench.boxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(bench.boxes.shown[0].caption, "ERROR");
    EXPECT_EQ(window.port().openPortNumber(), 1);
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 19200u);
    // The selector and the open port differ after the fallback: COM3 is still shown while port 1
    // is in use at the remembered 19200.
    EXPECT_EQ(textOf(shownText(*window.form().Port)), "COM3");
}

class BackupWindowTest : public ::testing::Test {
  protected:
    WindowBench bench;
    BackupWindow window{bench.boxes};
    // Refers to the form of `window`, so it has to be declared after it.
    const BackupForm& form = window.form();
};

TEST_F(BackupWindowTest, ACancelledFileDialogChangesNothing) {
    const std::string before = bench.readText("Namesave.txt");
    QStringList filters;
    QString folder;
    QString extension;
    // Set up before the command is triggered, so that the dialog finds its answer waiting; the
    // captured values are checked once trigger() has returned.
    whenFileDialogShows([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        folder = dialog.directory().absolutePath();
        extension = dialog.defaultSuffix();
        dialog.reject();
    });
    form.Fichier2->trigger();
    EXPECT_EQ(filters, QStringList{QStringLiteral("(*.sav)")});
    EXPECT_EQ(textOf(folder), bench.folder());
    EXPECT_EQ(textOf(extension), "sav");
    EXPECT_EQ(bench.readText("Namesave.txt"), before);
    EXPECT_EQ(window.backupFile(), before);
    EXPECT_EQ(textOf(form.Label2->text()), before);
}

TEST_F(BackupWindowTest, ANewBackupFileIsNamedByTypingIt) {
    whenFileDialogShows(
        [&](QFileDialog& dialog) { typeFileName(dialog, QStringLiteral("atelier")); });
    form.Fichier2->trigger();
    // Only "atelier" is typed; the ending comes from the dialog's default suffix.
    const std::string chosen = bench.folder() + "/atelier.sav";
    EXPECT_EQ(window.backupFile(), chosen);
    EXPECT_EQ(bench.readText("Namesave.txt"), chosen);
    EXPECT_EQ(textOf(form.Label2->text()), chosen);
    // Choosing a name stores it but creates no backup file.
    EXPECT_FALSE(bench.exists("atelier.sav"));
}

TEST_F(BackupWindowTest, SortieClosesThePortAndTheWindow) {
    window.show();
    ASSERT_TRUE(window.port().isOpen());
    form.exit1->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.port().isOpen());
}

TEST_F(BackupWindowTest, ThePortIsClosedWhenTheWindowIsClosedFromItsFrame) {
    window.show();
    ASSERT_TRUE(window.port().isOpen());
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.port().isOpen());
    // The port is free again for the other program.
    BackupWindow next(bench.boxes);
    // `window` is closed but not yet destroyed, so this rests on what close() did and not on a
    // destructor.
    EXPECT_EQ(next.port().openPortNumber(), 1);
}

}  // namespace
}  // namespace kl720::gui::test
