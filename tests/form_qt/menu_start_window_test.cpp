#include <gtest/gtest.h>

#include <filesystem>

#include "form/menu_desktop.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"
#include "tests/support/recording_notifier.h"

// A window started from its menu entry cannot open its port: the desktop is told why, naming
// `kl720 ports`, while the window shows its "CreateFile failed!" as ever. The notify-send sender
// is replaced by a recording stand-in.

namespace kl720::form_qt::test {
namespace {

using kl720::test::RecordingNotifier;

class MenuStartWindow : public ::testing::Test {
  protected:
    MenuStartWindow() {
        // COM1 leads to a device that is not there.
        std::filesystem::remove(bench.file("COM1"));
        std::filesystem::create_symlink(bench.file("ttyUSB9"), bench.file("COM1"));
    }

    std::size_t failedOpenings() const {
        std::size_t count = 0;
        for (const auto& box : bench.boxes.shown) {
            EXPECT_EQ(box.kind, "notice");
            EXPECT_EQ(box.text, "CreateFile failed!");
            EXPECT_EQ(box.caption, "ERROR");
            ++count;
        }
        return count;
    }

    WindowBench bench;
    RecordingNotifier desktop;
};

TEST_F(MenuStartWindow, StartedFromTheMenuTheDesktopIsToldWhyThePortDoesNotOpen) {
    form::MenuDesktop menu({true, "flashloader: dossier de travail créé: /home/t/KL720"}, desktop,
                           bench.boxes);
    FlashWindow window(menu.boxes());

    const auto sent = desktop.sent();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0],
              (RecordingNotifier::Sent{"Dossier de travail créé",
                                       "flashloader: dossier de travail créé: /home/t/KL720"}));
    const std::string cause = "port COM1 (" + bench.file("COM1") + "): aucun port de ce nom\n" +
                              "Dans un terminal, kl720 ports dit pourquoi et que faire.";
    // One notification with each box: the remembered port, then COM1 as the fallback.
    EXPECT_EQ(sent.size() - 1, failedOpenings());
    for (std::size_t n = 1; n < sent.size(); ++n) {
        EXPECT_EQ(sent[n], (RecordingNotifier::Sent{"Le port série ne s'ouvre pas", cause}));
    }
}

TEST_F(MenuStartWindow, StartedFromATerminalNothingGoesToTheDesktop) {
    form::MenuDesktop menu({false, ""}, desktop, bench.boxes);
    BackupWindow window(menu.boxes());
    EXPECT_GE(failedOpenings(), 1u);
    EXPECT_TRUE(desktop.sent().empty());
}

}  // namespace
}  // namespace kl720::form_qt::test
