/*
 * Checks two points of the backup window's layout on the real Qt widgets: the blanks inside its
 * wrapped guide lines, and the trace field that must not show.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "tests/form_qt/layout_expectation.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

class BackupLayoutTest : public ::testing::Test {
  protected:
    WindowBench bench;
    BackupWindow window{bench.boxes};
};

TEST_F(BackupLayoutTest, WrappedGuideLinesKeepTheirInnerBlanks) {
    const QString line4 = window.form().Lb_Mod_Empl[3]->text();
    // The words on both sides pin the number of blanks, and the next check refuses one blank more.
    EXPECT_TRUE(line4.contains(QStringLiteral("prise         imprimante")));
    EXPECT_FALSE(line4.contains(QStringLiteral("prise          imprimante")));
    const QString line5 = window.form().Lb_Mod_Empl[4]->text();
    EXPECT_TRUE(line5.contains(QStringLiteral("métrologique       (vis")));
    EXPECT_FALSE(line5.contains(QStringLiteral("métrologique        (vis")));
    EXPECT_TRUE(window.form().Lb_Mod_Empl[3]->wordWrap());
    EXPECT_TRUE(window.form().Lb_Mod_Empl[4]->wordWrap());
}

TEST_F(BackupLayoutTest, TheTraceFieldStaysHiddenInTheShownWindow) {
    window.show();
    // A child of a window not yet shown is never visible, so the check below means something only
    // once the window is up.
    ASSERT_TRUE(waitUntil([&] { return window.isVisible(); }, 2000));
    QTest::qWait(20);
    EXPECT_FALSE(window.form().Edit1->isVisible());
}

}  // namespace
}  // namespace kl720::form_qt::test
