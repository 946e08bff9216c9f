/*
 * Runs one set of typed tests against both Qt windows, with the traits class supplying the
 * captions, sizes and file names in which they differ. A test builds a window on the fixture's
 * bench; the window's constructor already reads and writes the settings files and opens COM1, so
 * settings under test are written before it. The test then acts through the form's own menu
 * entries and selectors and compares what must agree: the settings file, the window's remembered
 * path, the label and the line settings seen at the pseudo-terminal. File dialogs are answered by
 * a callback that has to be armed before the menu entry is triggered.
 */
#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>
#include <filesystem>

#include "form_qt/qt_colours.h"
#include "form_qt/selectors.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

// What tells the two windows apart where they behave alike.
template <typename Window>
struct WindowKind;

// The primary template has no body, so adding a window to the type list without a specialization
// here stops the build.
template <>
struct WindowKind<FlashWindow> {
    static constexpr const char* caption =
        "Terminal de programmation KL720 version 2.0 (-> Windows XP)";
    static constexpr int outerWidth = 812;
    static constexpr int outerHeight = 630;
    // After a start in an empty folder this file holds the full path of defaultFile, not its bare
    // name.
    static constexpr const char* lastFileSetting = "Nameh86.txt";
    // The dot is part of the value: the expected filter is built from it as "(*" + ".h86" + ")",
    // while Qt's default suffix comes without the dot and gets one added before the comparison.
    static constexpr const char* extension = ".h86";
    static constexpr const char* monitorFile = "bootstra.h86";
    static constexpr const char* defaultFile = "KL760.h86";
    // Gives the two windows' differently named accessors one name, so that the shared test bodies
    // can call either.
    static const std::string& rememberedFile(const FlashWindow& window) {
        return window.applicationFile();
    }
};

template <>
struct WindowKind<BackupWindow> {
    static constexpr const char* caption =
        "Sauvegarde et restitution des données du KL720 version 2.0";
    static constexpr int outerWidth = 812;
    static constexpr int outerHeight = 558;
    static constexpr const char* lastFileSetting = "Namesave.txt";
    static constexpr const char* extension = ".sav";
    static constexpr const char* monitorFile = "Sauv_720.h86";
    static constexpr const char* defaultFile = "KL720.sav";
    static const std::string& rememberedFile(const BackupWindow& window) {
        return window.backupFile();
    }
};

template <typename Window>
class ServiceWindowTest : public ::testing::Test {
  protected:
    using Kind = WindowKind<Window>;
    // Built before the test body and destroyed after it, so the folder and COM1 outlast a window
    // declared in the body.
    WindowBench bench;
};

using BothWindows = ::testing::Types<FlashWindow, BackupWindow>;
TYPED_TEST_SUITE(ServiceWindowTest, BothWindows);

TYPED_TEST(ServiceWindowTest, OpensAtTheFormsPlaceWithItsCaptionSizeAndTheDesktopsButtonFace) {
    using Kind = typename TestFixture::Kind;
    TypeParam window(this->bench.boxes);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }, 2000));
    // Lets events still queued after the window became visible run before its geometry is read.
    QTest::qWait(20);
    EXPECT_EQ(textOf(window.windowTitle()), Kind::caption);
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(110, 92));
    // frameGeometry counts the title bar and borders, so these are outer sizes, not those of the
    // client area.
    EXPECT_EQ(window.frameGeometry().size(), QSize(Kind::outerWidth, Kind::outerHeight));
    EXPECT_EQ(window.palette().color(QPalette::Window), buttonFaceColour());
    EXPECT_TRUE(window.font().bold());
    // Qt gives -1 here for a font sized in points, so this also holds the font to a size in
    // pixels.
    EXPECT_EQ(window.font().pixelSize(), 13);
}

TYPED_TEST(ServiceWindowTest, EachGaugeShowsItsPercentageInItsMiddle) {
    TypeParam window(this->bench.boxes);
    for (QProgressBar* gauge : {window.form().Gauge1, window.form().Gauge2}) {
        SCOPED_TRACE(textOf(gauge->objectName()));
        EXPECT_EQ(gauge->minimum(), 0);
        EXPECT_EQ(gauge->maximum(), 100);
        EXPECT_TRUE(gauge->isTextVisible());
        EXPECT_EQ(gauge->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // The text depends on the range checked above: 37 of 0 to 100 reads 37%, but with a
        // maximum of 200 it would read 18%.
        gauge->setValue(37);
        EXPECT_EQ(textOf(gauge->text()), "37%");
    }
}

TYPED_TEST(ServiceWindowTest, AnEmptyFolderGetsItsSettingsFilesAndCom1At38400) {
    using Kind = typename TestFixture::Kind;
    WindowBench& bench = this->bench;
    // The window is never shown in this test: the files, labels and open port all come from
    // construction.
    TypeParam window(bench.boxes);
    EXPECT_EQ(bench.readText("Port_com.txt"), "1");
    EXPECT_EQ(bench.readText("Vits_com.txt"), "38400");
    EXPECT_EQ(bench.readText(Kind::lastFileSetting), bench.file(Kind::defaultFile));

    EXPECT_EQ(textOf(shownText(*window.form().Port)), "COM1");
    EXPECT_EQ(textOf(shownText(*window.form().Vitesse)), "38400");
    EXPECT_EQ(textOf(window.form().Label1->text()), bench.file(Kind::monitorFile));
    EXPECT_EQ(textOf(window.form().Label2->text()), bench.file(Kind::defaultFile));

    EXPECT_EQ(window.port().openPortNumber(), 1);
    EXPECT_TRUE(window.port().isOpen());
    // Read from the pseudo-terminal, so it tells what reached the line rather than what the window
    // believes it set.
    const sim::LineSettings line = bench.com1().lineSettings();
    EXPECT_EQ(line.bitsPerSecond, 38400u);
    EXPECT_EQ(line.dataBits, 8u);
    EXPECT_EQ(line.parity, 'N');
    EXPECT_EQ(line.stopBits, 2u);
    EXPECT_TRUE(bench.boxes.shown.empty());
}

TYPED_TEST(ServiceWindowTest, ACancelledFileDialogChangesNothing) {
    using Kind = typename TestFixture::Kind;
    WindowBench& bench = this->bench;
    TypeParam window(bench.boxes);
    const std::string before = bench.readText(Kind::lastFileSetting);
    QStringList filters;
    QString folder;
    QString extension;
    // Armed first because the trigger below returns only once the dialog has closed; by then the
    // captured locals are filled.
    whenFileDialogShows([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        folder = dialog.directory().absolutePath();
        extension = dialog.defaultSuffix();
        dialog.reject();
    });
    window.form().Fichier2->trigger();
    EXPECT_EQ(filters, QStringList{QStringLiteral("(*") + Kind::extension + ")"});
    EXPECT_EQ(textOf(folder), bench.folder());
    EXPECT_EQ(textOf("." + extension), Kind::extension);
    // The settings file, the remembered path and the label must all still hold the old path.
    EXPECT_EQ(bench.readText(Kind::lastFileSetting), before);
    EXPECT_EQ(Kind::rememberedFile(window), before);
    EXPECT_EQ(textOf(window.form().Label2->text()), before);
}

TYPED_TEST(ServiceWindowTest, ATypedNameThatDoesNotExistGetsItsExtensionAndIsSavedNotMade) {
    using Kind = typename TestFixture::Kind;
    WindowBench& bench = this->bench;
    TypeParam window(bench.boxes);
    whenFileDialogShows(
        [&](QFileDialog& dialog) { typeFileName(dialog, QStringLiteral("atelier")); });
    window.form().Fichier2->trigger();
    // For the flash window this is atelier.h86 in the bench folder, for the backup window
    // atelier.sav.
    const std::string chosen = bench.file(std::string("atelier") + Kind::extension);
    EXPECT_EQ(Kind::rememberedFile(window), chosen);
    EXPECT_EQ(bench.readText(Kind::lastFileSetting), chosen);
    EXPECT_EQ(textOf(window.form().Label2->text()), chosen);
    EXPECT_FALSE(bench.exists(std::string("atelier") + Kind::extension));
}

TYPED_TEST(ServiceWindowTest, ClosingTheWindowFromItsFrameOrWithSortieClosesThePort) {
    WindowBench& bench = this->bench;
    {
        TypeParam window(bench.boxes);
        window.show();
        ASSERT_TRUE(window.port().isOpen());
        EXPECT_TRUE(window.close());
        // Checked while the window object still exists, so it is the close that frees the port and
        // not the destructor.
        EXPECT_FALSE(window.port().isOpen());
    }
    // The port is free again for the next window.
    TypeParam again(bench.boxes);
    again.show();
    // Without an open port at this point, the closed port expected at the end would prove nothing.
    ASSERT_EQ(again.port().openPortNumber(), 1);
    again.form().exit1->trigger();
    EXPECT_FALSE(again.isVisible());
    EXPECT_FALSE(again.port().isOpen());
}

TYPED_TEST(ServiceWindowTest, AChosenFileThatCannotBeSavedIsUsedButNotShown) {
    using Kind = typename TestFixture::Kind;
    WindowBench& bench = this->bench;
    TypeParam window(bench.boxes);
    const std::string before = bench.readText(Kind::lastFileSetting);
    // Done after construction, since the start-up has to create this file first. It stays
    // readable, so its old content can be compared at the end.
    std::filesystem::permissions(bench.file(Kind::lastFileSetting),
                                 std::filesystem::perms::owner_read |
                                     std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read);

    whenFileDialogShows([](QFileDialog& dialog) { typeFileName(dialog, QStringLiteral("autre")); });
    window.form().Fichier2->trigger();

    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "standard error");
    EXPECT_EQ(bench.boxes.shown[0].text, "Accès au fichier refusé.");
    // The path is remembered although saving it failed, while the label keeps the old one: the new
    // path is shown only after a successful save.
    EXPECT_EQ(Kind::rememberedFile(window), bench.folder() + "/autre" + Kind::extension);
    EXPECT_EQ(textOf(window.form().Label2->text()), before);
    EXPECT_EQ(bench.readText(Kind::lastFileSetting), before);
}

TYPED_TEST(ServiceWindowTest, ABadSpeedSettingEndsTheStartUpWithThePortClosed) {
    WindowBench& bench = this->bench;
    // Must be in place before the window is built, because the constructor reads it.
    bench.writeText("Vits_com.txt", "rapide");
    TypeParam window(bench.boxes);

    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "standard error");
    EXPECT_EQ(bench.boxes.shown[0].text, "'rapide' n'est pas une valeur entière correcte.");
    // The port setting before it stays done; nothing after it is.
    EXPECT_EQ(textOf(shownText(*window.form().Port)), "COM1");
    EXPECT_FALSE(window.port().isOpen());
    // The label keeps its design-time text and the last-file setting is not created, since the
    // start-up reaches both only after the speed.
    EXPECT_EQ(textOf(window.form().Label2->text()), "Fichier application");
    EXPECT_FALSE(bench.exists(WindowKind<TypeParam>::lastFileSetting));
}

TYPED_TEST(ServiceWindowTest, ThePicksInBothSelectorsAreSavedAndApplied) {
    WindowBench& bench = this->bench;
    TypeParam window(bench.boxes);
    pick(*window.form().Vitesse, QStringLiteral("57600"));
    EXPECT_EQ(bench.readText("Vits_com.txt"), "57600");
    // The new speed reaches the port that is already open, without reopening it by hand.
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 57600u);

    // COM2 does not exist here.
    pick(*window.form().Port, QStringLiteral("COM2"));
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].text, "CreateFile failed!");
    // The pick is saved even though opening failed, and COM1 is not kept open as a fallback.
    EXPECT_EQ(bench.readText("Port_com.txt"), "2");
    EXPECT_FALSE(window.port().isOpen());

    pick(*window.form().Port, QStringLiteral("COM1"));
    EXPECT_EQ(bench.readText("Port_com.txt"), "1");
    EXPECT_EQ(window.port().openPortNumber(), 1);
    // The reopened port takes the picked speed, not the initial 38400.
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 57600u);
}

}  // namespace
}  // namespace kl720::form_qt::test
