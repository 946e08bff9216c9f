#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "flashloader/sector_map.h"
#include "form_qt/qt_message_boxes.h"
#include "form_qt/selectors.h"
#include "simulator/memory/sample_files.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

std::vector<int> checkedSectors(const FlashForm& form) {
    std::vector<int> sectors;
    for (int n = 0; n < 19; ++n) {
        if (form.Chb_wr_bloc[static_cast<std::size_t>(n)]->isChecked()) {
            sectors.push_back(n);
        }
    }
    return sectors;
}

int enabledBoxes(const FlashForm& form) {
    int count = form.Chb_eff_sauv_base->isEnabled() + form.Chb_eff_sauv_appli->isEnabled();
    for (QCheckBox* box : form.Chb_wr_bloc) {
        count += box->isEnabled();
    }
    return count;
}

const std::vector<int> kBaseAndApplication = {0, 3, 4, 5, 6, 7, 8};

// The pixels of `widget` as it paints itself now that are exactly `colour`.
int pixelsOf(QWidget& widget, QColor colour) {
    const QImage picture = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            count += picture.pixelColor(x, y) == colour;
        }
    }
    return count;
}

TEST(FlashWindowStartUp, AnEmptyFolderGetsTheClientTypeWithItsPresets) {
    WindowBench bench;
    FlashWindow window(bench.boxes);
    EXPECT_EQ(bench.readText("type_logiciel.txt"), "0");
    const FlashForm& form = window.form();
    EXPECT_EQ(textOf(shownText(*form.ComboB_choix_appli)), "Client - SAV");
    EXPECT_EQ(form.ComboB_choix_appli->count(), 3);
    EXPECT_EQ(textOf(form.Lb_adresse_ecrit->text()), "0");
    // "Client - SAV": base program and application only, and nothing for the operator to change.
    EXPECT_EQ(checkedSectors(form), kBaseAndApplication);
    EXPECT_EQ(enabledBoxes(form), 0);
    EXPECT_TRUE(bench.boxes.shown.empty());
}

TEST(FlashWindowStartUp, RememberedTypeIsShownAndOutOfRangeShowsNone) {
    struct Case {
        const char* stored;
        const char* shown;
        int item;
    };
    const Case cases[] = {{"1", "Spécial", 1}, {"2", "Fabrication", 2}, {"7", "", -1}};
    for (const Case& c : cases) {
        WindowBench bench;
        bench.writeText("type_logiciel.txt", c.stored);
        FlashWindow window(bench.boxes);
        EXPECT_EQ(textOf(shownText(*window.form().ComboB_choix_appli)), c.shown) << c.stored;
        EXPECT_EQ(window.form().ComboB_choix_appli->currentIndex(), c.item) << c.stored;
    }
}

TEST(FlashWindowStartUp, ABadPortFileIsReportedAndTheLaterStepsAreNotDone) {
    WindowBench bench;
    bench.writeText("Port_com.txt", "x");
    FlashWindow window(bench.boxes);
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "standard error");
    EXPECT_EQ(bench.boxes.shown[0].text, "'x' n'est pas une valeur entière correcte.");
    const FlashForm& form = window.form();
    EXPECT_EQ(textOf(shownText(*form.Port)), "COMx");
    EXPECT_EQ(textOf(shownText(*form.Vitesse)), "Vitesse");
    EXPECT_FALSE(window.port().isOpen());
    EXPECT_EQ(form.ComboB_choix_appli->count(), 0);
    EXPECT_EQ(textOf(form.Label2->text()), "Fichier application");
    EXPECT_FALSE(bench.exists("Vits_com.txt"));
}

// The sector table as the operator reads it when the window opens: a row per sector, down the
// flash in address order, each read across one line, every column lined up under its heading and
// no caption running into the next column. Sector n's row, its controls in the group box's
// coordinates:
struct Row {
    QRect role;
    QRect box;
    QRect address;
    QRect state;

    int top() const { return box.top(); }
    int bottom() const {
        return std::max({role.bottom(), box.bottom(), address.bottom(), state.bottom()});
    }
};

Row rowOf(const FlashForm& form, int sector) {
    const auto i = static_cast<std::size_t>(sector);
    return {form.roleCaption[i]->geometry(), form.Chb_wr_bloc[i]->geometry(),
            form.Lb_adr_bloc[i]->geometry(), form.Lb_etat_bloc[i]->geometry()};
}

class FlashWindowTest : public ::testing::Test {
  protected:
    WindowBench bench;
    FlashWindow window{bench.boxes};
    const FlashForm& form = window.form();
};

TEST_F(FlashWindowTest, TheSectorTableShowsEachSectorsRoleAndRangeAndNoStateYet) {
    for (int n = 0; n < kSectorCount; ++n) {
        SCOPED_TRACE(n);
        const auto i = static_cast<std::size_t>(n);
        EXPECT_EQ(textOf(form.roleCaption[i]->text()), kSectors[i].roleCaption);
        EXPECT_EQ(textOf(form.Lb_adr_bloc[i]->text()), kSectors[i].addressCaption);
        EXPECT_EQ(textOf(form.Lb_etat_bloc[i]->text()), "non défini");
    }
}

TEST_F(FlashWindowTest, TheSectorTableGoesDownTheFlashARowOnALine) {
    for (int n = 0; n < kSectorCount; ++n) {
        SCOPED_TRACE(n);
        const Row row = rowOf(form, n);
        EXPECT_EQ(row.role.top(), row.top());
        EXPECT_EQ(row.address.top(), row.top());
        EXPECT_EQ(row.state.top(), row.top());
        if (n + 1 < kSectorCount) {
            EXPECT_GT(rowOf(form, n + 1).top(), row.bottom());
        }
    }
}

// The role captions end on one edge left of the boxes, "disponible" in its fixed width too; the
// ranges start on one edge right of the boxes and end before the states, which start on one edge.
TEST_F(FlashWindowTest, TheSectorTablesColumnsLineUpUnderTheirHeadingsAndNeverOverlap) {
    const Row first = rowOf(form, 0);
    const QRect boxesHeading = form.Lb_Chb_bloc->geometry();
    const QRect statesHeading = form.Lb_titre_bloc->geometry();
    EXPECT_LT(boxesHeading.bottom(), first.top());
    EXPECT_LT(statesHeading.bottom(), first.top());
    EXPECT_LE(boxesHeading.left(), first.box.left());
    EXPECT_GE(boxesHeading.right(), first.box.right());
    EXPECT_LE(statesHeading.left(), first.state.left());
    EXPECT_GE(statesHeading.right(), first.state.left());
    for (int n = 0; n < kSectorCount; ++n) {
        SCOPED_TRACE(n);
        const Row row = rowOf(form, n);
        const auto i = static_cast<std::size_t>(n);
        EXPECT_TRUE(form.roleCaption[i]->alignment() & Qt::AlignRight);
        EXPECT_EQ(row.role.right(), first.role.right());
        EXPECT_LT(row.role.right(), row.box.left());
        EXPECT_EQ(row.box.left(), first.box.left());
        EXPECT_EQ(row.address.left(), first.address.left());
        EXPECT_GT(row.address.left(), row.box.right());
        EXPECT_EQ(row.state.left(), first.state.left());
        EXPECT_LT(row.address.right(), row.state.left());
    }
}

TEST_F(FlashWindowTest, APortPickIsSavedBeforeThePortIsReopened) {
    // COM2 does not exist here: its open failure shows while the pick is already saved.
    std::string savedWhenOpening;
    bench.boxes.onShown = [&] { savedWhenOpening = bench.readText("Port_com.txt"); };
    pick(*form.Port, QStringLiteral("COM2"));
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(savedWhenOpening, "2");
    EXPECT_FALSE(window.port().isOpen());

    pick(*form.Port, QStringLiteral("COM1"));
    EXPECT_EQ(bench.readText("Port_com.txt"), "1");
    EXPECT_EQ(window.port().openPortNumber(), 1);
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 38400u);
}

TEST_F(FlashWindowTest, ASpeedPickChangesTheOpenPortsSpeedWithoutReopeningIt) {
    // Without its COM1 entry the port could not be opened again: the pick must keep it.
    std::filesystem::remove(bench.file("COM1"));
    pick(*form.Vitesse, QStringLiteral("9600"));
    EXPECT_TRUE(bench.boxes.shown.empty());
    EXPECT_TRUE(window.port().isOpen());
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 9600u);
    EXPECT_EQ(bench.readText("Vits_com.txt"), "9600");

    // A later port pick applies the picked speed again.
    bench.com1().linkAsPort(bench.folder(), 1);
    pick(*form.Port, QStringLiteral("COM1"));
    EXPECT_EQ(window.port().openPortNumber(), 1);
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 9600u);
}

TEST_F(FlashWindowTest, ATypePickAppliesPresetsAndTheEraseSaveChoices) {
    pick(*form.ComboB_choix_appli, QStringLiteral("Fabrication"));
    EXPECT_EQ(bench.readText("type_logiciel.txt"), "2");
    EXPECT_EQ(checkedSectors(form).size(), 19u);
    EXPECT_EQ(enabledBoxes(form), 0);

    // "Spécial" after "Fabrication" with both erase-save boxes unticked: sector 2 keeps its tick.
    pick(*form.ComboB_choix_appli, QStringLiteral("Spécial"));
    EXPECT_EQ(bench.readText("type_logiciel.txt"), "1");
    EXPECT_EQ(checkedSectors(form), (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(enabledBoxes(form), 21);

    QTest::mouseClick(form.Chb_eff_sauv_base, Qt::LeftButton);
    EXPECT_EQ(checkedSectors(form), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    QTest::mouseClick(form.Chb_eff_sauv_appli, Qt::LeftButton);
    EXPECT_EQ(checkedSectors(form).size(), 19u);

    // The operator's own tick is kept through the next choice.
    QTest::mouseClick(form.Chb_wr_bloc[2], Qt::LeftButton);
    QTest::mouseClick(form.Chb_eff_sauv_appli, Qt::LeftButton);
    EXPECT_EQ(checkedSectors(form), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8}));

    pick(*form.ComboB_choix_appli, QStringLiteral("Client - SAV"));
    EXPECT_EQ(checkedSectors(form), kBaseAndApplication);
    EXPECT_EQ(enabledBoxes(form), 0);
}

TEST_F(FlashWindowTest, AnEraseBoxTheTypeLocksLosesItsNavyCaptionToGrey) {
    const QColor navy(0, 0, 128);
    const QColor grey(128, 128, 128);
    pick(*form.ComboB_choix_appli, QStringLiteral("Spécial"));
    ASSERT_TRUE(form.Chb_eff_sauv_base->isEnabled());
    EXPECT_GT(pixelsOf(*form.Chb_eff_sauv_base, navy), 0);

    pick(*form.ComboB_choix_appli, QStringLiteral("Client - SAV"));
    ASSERT_FALSE(form.Chb_eff_sauv_base->isEnabled());
    EXPECT_EQ(pixelsOf(*form.Chb_eff_sauv_base, navy), 0);
    EXPECT_GT(pixelsOf(*form.Chb_eff_sauv_base, grey), 0);
}

TEST_F(FlashWindowTest, TheRunReadsEachSectorBoxAsShownWithoutWaitingForTheGuiThread) {
    FlashPanel& panel = window.logic().panel();
    const auto readByRun = [&](int sector) {
        bool read = false;
        EXPECT_TRUE(endsWithoutTheGuiThread([&] { read = panel.sectorSelected(sector); }));
        return read;
    };
    // The presets of a type pick, as the boxes show them.
    pick(*form.ComboB_choix_appli, QStringLiteral("Fabrication"));
    for (int n = 0; n < kSectorCount; ++n) {
        EXPECT_EQ(readByRun(n), form.Chb_wr_bloc[static_cast<std::size_t>(n)]->isChecked()) << n;
    }
    // The operator's clicks, both ways.
    pick(*form.ComboB_choix_appli, QStringLiteral("Spécial"));
    for (const int sector : {2, 5, 18, 2}) {
        QCheckBox& box = *form.Chb_wr_bloc[static_cast<std::size_t>(sector)];
        const bool before = box.isChecked();
        QTest::mouseClick(&box, Qt::LeftButton);
        ASSERT_NE(box.isChecked(), before) << sector;
        EXPECT_EQ(readByRun(sector), box.isChecked()) << sector;
    }
}

// COM1 is a line with nobody at the other end: a run with sound files waits a second for the
// instrument's identification byte, which is long enough to try the window while it lasts.
TEST_F(FlashWindowTest, EnterStartsTheRunAndTheWindowTakesNoInputWhileItLasts) {
    sim::writeSampleFiles(bench.folder());
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }, 2000));
    // Enter on a control that does not use it presses "Transfert Flash".
    QTest::keyClick(form.Vitesse, Qt::Key_Return);
    ASSERT_TRUE(window.busy());
    ASSERT_TRUE(waitUntil([&] { return !form.Vitesse->isEnabled(); }, 2000));
    EXPECT_FALSE(form.Port->isEnabled());

    QTest::mouseClick(form.Button1, Qt::LeftButton);
    QTest::keyClick(form.Button1, Qt::Key_Return);
    QTest::keyClick(form.ComboB_choix_appli, Qt::Key_Down);
    QTest::mouseClick(form.Chb_eff_sauv_base, Qt::LeftButton);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(textOf(shownText(*form.ComboB_choix_appli)), "Client - SAV");

    ASSERT_TRUE(waitUntil([&] { return !window.busy(); }, 10000));
    QTest::qWait(100);
    EXPECT_FALSE(window.busy());
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "failure");
    EXPECT_EQ(bench.boxes.shown[0].text, "Initialisation: Caractère D5h non recu");
    EXPECT_EQ(bench.boxes.shown[0].caption, "Défaut de communication");
    EXPECT_TRUE(form.Port->isEnabled());
    EXPECT_TRUE(form.Vitesse->isEnabled());
    EXPECT_FALSE(window.port().isOpen());
    EXPECT_EQ(bench.readText("type_logiciel.txt"), "0");
    // Idle again, the window takes its input.
    EXPECT_TRUE(window.close());
}

TEST(FlashWindowFailure, TheFailureBoxIsModalAndHoldsTheRunUntilAnswered) {
    WindowBench bench;
    sim::writeSampleFiles(bench.folder());
    int sounds = 0;
    QtMessageBoxes operatorBoxes(QStringLiteral("telechargement"), [&] { ++sounds; });
    FlashWindow window(operatorBoxes);
    operatorBoxes.setParentWindow(&window);
    window.show();

    // What the box and the window look like while the box is up, a moment after it came.
    struct Seen {
        int sounds = -1;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        std::string caption, text;
        bool modal = false, busy = false, portSelectorEnabled = true, portOpen = false;
    } seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        poll.stop();
        QTest::qWait(100);
        seen = {
            sounds,         box->icon(),   textOf(box->windowTitle()),      textOf(box->text()),
            box->isModal(), window.busy(), window.form().Port->isEnabled(), window.port().isOpen()};
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);

    QTest::mouseClick(window.form().Button1, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !window.busy(); }, 10000));
    EXPECT_EQ(seen.sounds, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.caption, "Défaut de communication");
    EXPECT_EQ(seen.text, "Initialisation: Caractère D5h non recu");
    EXPECT_TRUE(seen.modal);
    // The run waited for the answer: selectors still disabled, port still open.
    EXPECT_TRUE(seen.busy);
    EXPECT_FALSE(seen.portSelectorEnabled);
    EXPECT_TRUE(seen.portOpen);
    EXPECT_TRUE(window.form().Port->isEnabled());
    EXPECT_FALSE(window.port().isOpen());
}

}  // namespace
}  // namespace kl720::form_qt::test
