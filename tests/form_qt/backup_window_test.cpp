#include <gtest/gtest.h>

#include <QTest>

#include "form_qt/selectors.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

TEST(BackupWindowStartUp, AnEmptyFolderGetsNoDownloadTypeAndAnEmptyByteCount) {
    WindowBench bench;
    BackupWindow window(bench.boxes);
    EXPECT_FALSE(bench.exists("type_logiciel.txt"));
    EXPECT_EQ(textOf(window.form().Lb_adresse_ecrit0->text()), "");
    EXPECT_TRUE(bench.boxes.shown.empty());
}

TEST(BackupWindowStartUp, AnAbsentRememberedPortFallsBackToCom1AndStaysShown) {
    WindowBench bench;
    bench.writeText("Port_com.txt", "3");
    bench.writeText("Vits_com.txt", "19200");
    BackupWindow window(bench.boxes);
    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "notice");
    EXPECT_EQ(bench.boxes.shown[0].text, "CreateFile failed!");
    EXPECT_EQ(bench.boxes.shown[0].caption, "ERROR");
    EXPECT_EQ(window.port().openPortNumber(), 1);
    EXPECT_EQ(bench.com1().lineSettings().bitsPerSecond, 19200u);
    EXPECT_EQ(textOf(shownText(*window.form().Port)), "COM3");
}

// "KL720 --> PC" has the focus as the window opens: Enter presses it, as Space does (as in the
// Win32 window).
TEST(BackupWindowKeys, EnterOnTheFocusedButtonPressesIt) {
    WindowBench bench;
    BackupWindow window(bench.boxes);
    window.show();
    window.form().Button1->setFocus();
    QTest::keyClick(window.form().Button1, Qt::Key_Return);
    // Nobody answers on COM1: the backup ends with the loader's silence, and its journal line.
    ASSERT_TRUE(
        waitUntil([&] { return !window.busy() && bench.exists("Journal_KL720.csv"); }, 10000));
    EXPECT_NE(bench.readText("Journal_KL720.csv").find(";backuptool;backup;"), std::string::npos);
}

}  // namespace
}  // namespace kl720::form_qt::test
