/*
 * Builds the flash window on a bench and compares its controls with expected looks, in two ways.
 * Controls that occur once come from a fixed table, while the nineteen sector rows follow a
 * regular pattern and have their expectations computed from the row number. The other cases check
 * the shown window, the gauges, the colours of the legend, the menu and the focus order. A new
 * bench and window serve each case, so a value set on a gauge does not reach the next one.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "flashloader/window/flash_window.h"
#include "tests/windows/layout_expectation.h"
#include "tests/windows/window_bench.h"
#include "windows_common/form_controls.h"
#include "windows_common/qt_colours.h"

namespace kl720::gui::test {
namespace {

// Positions count from the named parent. Shape4, for example, frames the legend in Panel2: it runs
// from y 216 to 297, around squares that start at 224 and end at 289. The texts of Label1 and
// Label2 are left open with std::nullopt. The sector rows of Group_Flash are not listed here but
// built in their own case.
const ControlLook kFlashControls[] = {
    {"Lb_Titre_boot", "QLabel", "client", {35, 86, 0, 0}, "Bootstrap:", 16, true, kNavy, kGrey},
    {"Lb_etat_boot", "QLabel", "client", {214, 86, 0, 0}, "Etat inactif", 16, true, kTeal, kGrey},
    {"Gauge1", "QProgressBar", "client", {35, 110, 225, 25}, std::nullopt, 13, true},
    {"Label1", "QLabel", "client", {35, 138, 0, 0}, std::nullopt, 11, false, kBlack},
    {"Lb_Titre_flash",
     "QLabel",
     "client",
     {35, 158, 0, 0},
     "Opération sur la flash:",
     16,
     true,
     kNavy,
     kGrey},
    {"Lb_etat_flash", "QLabel", "client", {214, 158, 0, 0}, "Etat inactif", 16, true, kTeal, kGrey},
    {"Gauge2", "QProgressBar", "client", {35, 182, 225, 25}, std::nullopt, 13, true},
    {"Lb_adresse_ecrit", "QLabel", "client", {283, 186, 0, 0}, "0", 13, true, kBlack},
    {"Label2", "QLabel", "client", {35, 210, 0, 0}, std::nullopt, 13, false, kBlack},
    {"SpeedButton1", "QToolButton", "client", {0, 2, 73, 71}},
    {"Panel1", "QFrame", "client", {80, 0, 721, 72}},
    {"Vitesse", "QComboBox", "Panel1", {128, 36, 65, 24}, "38400", 13, false},
    {"Port", "QComboBox", "Panel1", {128, 8, 65, 24}, "COM1", 13, false},
    {"Image1", "QLabel", "Panel1", {208, 8, 505, 57}},
    {"Button1", "QPushButton", "client", {94, 8, 100, 25}, "Transfert Flash", 13, false},
    {"Panel2", "QFrame", "client", {16, 248, 361, 329}},
    {"Lb_type_appli",
     "QLabel",
     "Panel2",
     {86, 21, 0, 0},
     "Type de téléchargement:",
     16,
     true,
     kNavy},
    {"ComboB_choix_appli", "QComboBox", "Panel2", {108, 53, 145, 24}, "Client - SAV", 13, false},
    {"Lb_choix_eff_sauv",
     "QLabel",
     "Panel2",
     {67, 110, 0, 0},
     "Effacement des sauvegardes:",
     16,
     true,
     kNavy},
    {"Chb_eff_sauv_base",
     "QCheckBox",
     "Panel2",
     {108, 147, 109, 17},
     "Descripteurs",
     13,
     true,
     kNavy},
    {"Chb_eff_sauv_appli",
     "QCheckBox",
     "Panel2",
     {108, 176, 149, 17},
     "Application ou DSD",
     13,
     true,
     kNavy},
    {"Shape4", "QWidget", "Panel2", {65, 216, 230, 81}},
    {"Shape1", "QWidget", "Panel2", {80, 224, 17, 17}},
    {"Label41",
     "QLabel",
     "Panel2",
     {110, 224, 0, 0},
     "Bloc logiciel non sélectionné",
     11,
     false,
     kBlack},
    {"Shape2", "QWidget", "Panel2", {80, 248, 17, 17}},
    {"Label42",
     "QLabel",
     "Panel2",
     {110, 248, 0, 0},
     "Bloc logiciel sélectionné et transmis",
     11,
     false,
     kBlack},
    {"Shape3", "QWidget", "Panel2", {80, 272, 17, 17}},
    {"Label43", "QLabel", "Panel2", {110, 272, 0, 0}, "Hors logiciel", 11, false, kBlack},
    {"Group_Flash", "QGroupBox", "client", {408, 80, 394, 497}, std::nullopt, 16, true, kNavy},
    {"Lb_Chb_bloc", "QLabel", "Group_Flash", {109, 16, 0, 0}, "Efface-écrit.", 13, true, kNavy},
    {"Lb_titre_bloc", "QLabel", "Group_Flash", {280, 16, 0, 0}, "Etat des blocs:", 13, true, kNavy},
};

// Indexed by sector, 0 to 18. The first four sectors are uneven, 16, 8, 8 and 32 KB, and together
// fill the first 64 KB. From sector 4 on each takes 64 KB and starts at (n - 3) * 0x10000, so
// sector 18 starts at 0xF0000 and the last one ends at 0xFFFFF.
const char* const kAddressCaptions[] = {
    "0x00000-0x003FFF:", "0x04000-0x05FFF:", "0x06000-0x07FFF:", "0x08000-0x0FFFF:",
    "0x10000-0x1FFFF:",  "0x20000-0x2FFFF:", "0x30000-0x3FFFF:", "0x40000-0x4FFFF:",
    "0x50000-0x5FFFF:",  "0x60000-0x6FFFF:", "0x70000-0x7FFFF:", "0x80000-0x8FFFF:",
    "0x90000-0x9FFFF:",  "0xA0000-0xAFFFF:", "0xB0000-0xBFFFF:", "0xC0000-0xCFFFF:",
    "0xD0000-0xDFFFF:",  "0xE0000-0xEFFFF:", "0xF0000-0xFFFFF:",
};

// Gives the caption expected beside a sector from 0 to 18; a number outside that range is not
// refused.
const char* roleCaption(int sector) {
    if (sector == 0 || (sector >= 3 && sector <= 5)) {
        return "programme de base";
    }
    if (sector == 1) {
        return "descripteurs spéciaux";
    }
    if (sector == 2) {
        return "disponible";
    }
    // Sectors 0 to 5 have returned by now, so this splits the rest: 6 to 8 are the application, 9
    // to 18 the DSD.
    return sector <= 8 ? "programme application" : "DSD sans application";
}

// The bench comes first because the window takes its boxes from it and starts in its folder.
class FlashLayoutTest : public ::testing::Test {
  protected:
    WindowBench bench;
    FlashWindow window{bench.boxes};
};

TEST_F(FlashLayoutTest, EveryControlHasItsPlaceTextFontAndColours) {
    for (const ControlLook& look : kFlashControls) {
        EXPECT_EQ(differences(window, look), std::vector<std::string>{}) << look.name;
    }
}

TEST_F(FlashLayoutTest, SectorRowsSitOnTheirLinesWithTheirCaptions) {
    // The count has to agree with kAddressCaptions, which is indexed by n below.
    for (int n = 0; n < 19; ++n) {
        SCOPED_TRACE(n);
        // Rows are 24 pixels apart from y 40, so row 18 is at 472 and its 17-pixel box ends at
        // 489, inside the 497 of Group_Flash.
        const int top = 40 + 24 * n;
        // Named strings rather than temporaries: the looks are given their c_str() pointers, which
        // have to stay valid until the loop over them ends.
        const std::string box = "Chb_wr_bloc" + std::to_string(n);
        const std::string address = "Lb_adr_bloc" + std::to_string(n);
        const std::string state = "Lb_etat_bloc" + std::to_string(n);
        const ControlLook looks[] = {
            {box.c_str(), "QCheckBox", "Group_Flash", {139, top, 17, 17}, ""},
            {address.c_str(),
             "QLabel",
             "Group_Flash",
             {165, top, 0, 0},
             kAddressCaptions[n],
             13,
             true,
             kNavy},
            {state.c_str(),
             "QLabel",
             "Group_Flash",
             {294, top, 0, 0},
             "non défini",
             13,
             true,
             kTeal},
        };
        for (const ControlLook& look : looks) {
            EXPECT_EQ(differences(window, look), std::vector<std::string>{}) << look.name;
        }
        // The role caption ends at x 125; "disponible" alone keeps the form's 92x14.
        const std::string roleName = "Label" + std::to_string(n + 3);
        // The role labels are numbered from 3, so sector 0 has Label3 and sector 18 has Label21;
        // Label1 and Label2 are other controls of the window.
        auto* role = control<QLabel>(window, roleName.c_str());
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(textOf(role->text()), roleCaption(n));
        // QRect::right() is the last pixel inside, one less than x plus width. The 92-pixel label
        // of sector 2 therefore starts at x 33.
        EXPECT_EQ(role->geometry().right() + 1, 125);
        EXPECT_EQ(role->y(), top);
        // The alignment is a set of flags, so this tests one bit and leaves the vertical alignment
        // open.
        EXPECT_TRUE(role->alignment() & Qt::AlignRight);
        EXPECT_EQ(role->font().pixelSize(), 11);
        EXPECT_FALSE(role->font().bold());
        // The other labels are as large as their text and font ask for, which is why their left
        // edges differ while the right edge is shared.
        EXPECT_EQ(role->size(), n == 2 ? QSize(92, 14) : role->sizeHint());
    }
}

TEST_F(FlashLayoutTest, WindowCaptionPlaceSizeAndDefaultButton) {
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }, 2000));
    // Lets events that follow the show be handled before the place and size of the frame are read.
    QTest::qWait(20);
    EXPECT_EQ(textOf(window.windowTitle()),
              "Terminal de programmation KL720 version 2.0 (-> Windows XP)");
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(110, 92));
    EXPECT_EQ(window.frameGeometry().size(), QSize(812, 630));
    EXPECT_EQ(window.palette().color(QPalette::Window), buttonFaceColour());
    EXPECT_TRUE(window.font().bold());
    EXPECT_EQ(window.font().pixelSize(), 13);
    EXPECT_TRUE(window.form().Button1->isDefault());
}

TEST_F(FlashLayoutTest, GaugesShowTheirPercentageInTheMiddle) {
    for (QProgressBar* gauge : {window.form().Gauge1, window.form().Gauge2}) {
        EXPECT_EQ(gauge->minimum(), 0);
        EXPECT_EQ(gauge->maximum(), 100);
        EXPECT_TRUE(gauge->isTextVisible());
        // The mask drops the vertical flags, so only horizontal centring is compared.
        EXPECT_EQ(gauge->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // The text is the share of the range and not the raw value: 37 gives "37%" because the
        // range is 0 to 100, while a maximum of 200 would give "18%".
        gauge->setValue(37);
        EXPECT_EQ(textOf(gauge->text()), "37%");
    }
}

TEST_F(FlashLayoutTest, LegendSquaresMatchTheRowColours) {
    struct Square {
        const char* name;
        Colour outline;
        // Empty for a shape drawn as an outline alone, as Shape4 is around the legend.
        std::optional<Colour> fill;
    };
    const Square squares[] = {{"Shape1", kDarkBlue, kLightBlue},
                              {"Shape2", kRed, kLightRed},
                              {"Shape3", kBlack, kButtonFace},
                              {"Shape4", kBlack, std::nullopt}};
    for (const Square& square : squares) {
        // Looked up as a plain QWidget and then cast, so a missing control and one of another
        // class both end as null at the next line.
        auto* shape = dynamic_cast<ShapeWidget*>(control<QWidget>(window, square.name));
        ASSERT_NE(shape, nullptr) << square.name;
        EXPECT_EQ(shape->outline(), toQColor(square.outline)) << square.name;
        EXPECT_EQ(shape->fill().has_value(), square.fill.has_value()) << square.name;
        if (square.fill) {
            EXPECT_EQ(*shape->fill(), toQColor(*square.fill)) << square.name;
        }
    }
}

TEST_F(FlashLayoutTest, MenuFichiersHoldsItsThreeCommandsInOrder) {
    const QList<QAction*> menus = window.menuBar()->actions();
    // menus[0] is read below, so the case ends here when there is no menu.
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(textOf(menus[0]->text()), "Fichiers");
    std::vector<std::pair<std::string, std::string>> commands;
    for (QAction* command : menus[0]->menu()->actions()) {
        commands.emplace_back(textOf(command->objectName()), textOf(command->text()));
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Fichier1", "transfert"}, {"Fichier2", "sélection"}, {"exit1", "sortie"}};
    EXPECT_EQ(commands, expected);
}

TEST_F(FlashLayoutTest, FocusGoesFromTheButtonThroughTheBoxesToTheSelectors) {
    std::vector<std::string> expected = {"Button1"};
    for (int n = 0; n < 19; ++n) {
        expected.push_back("Chb_wr_bloc" + std::to_string(n));
    }
    // The order does not follow the screen: Vitesse and Port sit at the top in Panel1, yet come
    // after the nineteen sector boxes. With Button1 that makes 25 stops.
    expected.insert(expected.end(), {"Vitesse", "Port", "ComboB_choix_appli", "Chb_eff_sauv_base",
                                     "Chb_eff_sauv_appli"});
    EXPECT_EQ(focusOrder(window.form().Button1), expected);
}

}  // namespace
}  // namespace kl720::gui::test
