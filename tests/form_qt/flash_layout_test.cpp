/*
 * Checks the look of the flash window against literal values, with no run started: texts, places,
 * fonts, colours and gauge settings. The fixture gives each test a fresh bench and window, and the
 * tests reach the controls by name or through `form()`. The sector table is the largest part: the
 * sector number alone yields a row's position, control names and captions, so one loop covers all
 * 19 rows.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "form_qt/form_controls.h"
#include "form_qt/qt_colours.h"
#include "tests/form_qt/layout_expectation.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

// Indexed by sector number, so the order matters. The first four ranges are 16, 8, 8 and 32 KB
// long, the other fifteen 64 KB each.
const char* const kAddressCaptions[] = {
    "0x00000-0x003FFF:", "0x04000-0x05FFF:", "0x06000-0x07FFF:", "0x08000-0x0FFFF:",
    "0x10000-0x1FFFF:",  "0x20000-0x2FFFF:", "0x30000-0x3FFFF:", "0x40000-0x4FFFF:",
    "0x50000-0x5FFFF:",  "0x60000-0x6FFFF:", "0x70000-0x7FFFF:", "0x80000-0x8FFFF:",
    "0x90000-0x9FFFF:",  "0xA0000-0xAFFFF:", "0xB0000-0xBFFFF:", "0xC0000-0xCFFFF:",
    "0xD0000-0xDFFFF:",  "0xE0000-0xEFFFF:", "0xF0000-0xFFFFF:",
};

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
    // Sectors 0 to 5 have returned by now, so this gives 6 to 8 the application caption and 9 to
    // 18 the last one.
    return sector <= 8 ? "programme application" : "DSD sans application";
}

class FlashLayoutTest : public ::testing::Test {
  protected:
    // Must stay above `window`, which is built with its boxes.
    WindowBench bench;
    FlashWindow window{bench.boxes};
};

TEST_F(FlashLayoutTest, SectorRowsSitOnTheirLinesWithTheirCaptions) {
    for (int n = 0; n < 19; ++n) {
        SCOPED_TRACE(n);
        // Rows are 24 pixels apart: sector 0 sits at 40 and sector 18 at 472.
        const int top = 40 + 24 * n;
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
        // The role captions are numbered three above their sector, from Label3 for sector 0 to
        // Label21 for sector 18.
        auto* role = control<QLabel>(window, roleName.c_str());
        ASSERT_NE(role, nullptr);
        EXPECT_EQ(textOf(role->text()), roleCaption(n));
        // QRect::right() is x + width - 1, hence the + 1. For sector 2, 92 pixels wide, the left
        // edge is then at x 33.
        EXPECT_EQ(role->geometry().right() + 1, 125);
        EXPECT_EQ(role->y(), top);
        EXPECT_TRUE(role->alignment() & Qt::AlignRight);
        EXPECT_EQ(role->font().pixelSize(), 11);
        EXPECT_FALSE(role->font().bold());
        // Every caption but sector 2's is as large as its text asks for, so its left edge moves
        // with the text while the right edge stays.
        EXPECT_EQ(role->size(), n == 2 ? QSize(92, 14) : role->sizeHint());
    }
}

TEST_F(FlashLayoutTest, WindowCaptionPlaceSizeAndDefaultButton) {
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }, 2000));
    QTest::qWait(20);
    EXPECT_EQ(textOf(window.windowTitle()),
              "Terminal de programmation KL720 version 2.0 (-> Windows XP)");
    // frameGeometry() includes the title bar and borders, so this place and the size below are
    // those of the whole window, not of its client area.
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
        // Masking with AlignHCenter leaves the vertical alignment unchecked.
        EXPECT_EQ(gauge->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // With a range of 0 to 100 the value is its own percentage, so 37 reads "37%".
        gauge->setValue(37);
        EXPECT_EQ(textOf(gauge->text()), "37%");
    }
}

TEST_F(FlashLayoutTest, LegendSquaresMatchTheRowColours) {
    struct Square {
        const char* name;
        Colour outline;
        // Empty means the square is drawn as an outline with no fill, as for Shape4.
        std::optional<Colour> fill;
    };
    const Square squares[] = {{"Shape1", kDarkBlue, kLightBlue},
                              {"Shape2", kRed, kLightRed},
                              {"Shape3", kBlack, kButtonFace},
                              {"Shape4", kBlack, std::nullopt}};
    for (const Square& square : squares) {
        // The cast gives null both for a missing control and for one that is not a ShapeWidget, so
        // the assertion below catches either.
        auto* shape = dynamic_cast<ShapeWidget*>(control<QWidget>(window, square.name));
        ASSERT_NE(shape, nullptr) << square.name;
        EXPECT_EQ(shape->outline(), toQColor(square.outline)) << square.name;
        EXPECT_EQ(shape->fill().has_value(), square.fill.has_value()) << square.name;
        if (square.fill) {
            EXPECT_EQ(*shape->fill(), toQColor(*square.fill)) << square.name;
        }
    }
}

}  // namespace
}  // namespace kl720::form_qt::test
