/*
 * Checks which arguments reach notify-send and what is reported when no such program can be found.
 * The fixture puts a small script ahead of the real command, and words() waits for the file that
 * script leaves. PATH belongs to the whole process, so both tests put its earlier value back.
 */
#include "system/desktop_notifier.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "doubles/temp_folder.h"

// The real sender against a notify-send of the test's own, first on PATH, which writes down each
// argument it was given.

namespace kl720::test {
namespace {

class NotifySendOnPath : public ::testing::Test {
  protected:
    // getenv gives null for an unset variable, which a std::string cannot be built from, hence the
    // empty text.
    NotifySendOnPath() : previousPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        // Each argument is followed by a bar, so `a` and `b` become `a|b|`. Writing to words.tmp
        // and renaming it means that words() never reads a half-written file.
        writeText(folder.file("notify-send"),
                  "#!/bin/sh\nfor word in \"$@\"; do printf '%s|' \"$word\"; done > \"" +
                      folder.file("words.tmp") + "\"\nmv \"" + folder.file("words.tmp") + "\" \"" +
                      folder.file("words") + "\"\n");
        ::chmod(folder.file("notify-send").c_str(), 0755);
        ::setenv("PATH", (folder.path() + ":" + previousPath_).c_str(), 1);
    }
    ~NotifySendOnPath() override { ::setenv("PATH", previousPath_.c_str(), 1); }

    // The words the script wrote, once it has written them.
    std::string words() const {
        // The script is a process of its own and may finish after notify() has returned, so its
        // file is polled for up to 10 s.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limit) {
            const std::vector<std::uint8_t> bytes = readBytesIfPresent(folder.file("words"));
            if (!bytes.empty()) {
                return std::string(bytes.begin(), bytes.end());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return "(notify-send never ran)";
    }

    TempFolder folder;

  private:
    std::string previousPath_;
};

// Each text is one argument, whatever it holds: no shell sees it.
TEST_F(NotifySendOnPath, SummaryAndBodyAreEachOneArgumentAfterTheOptions) {
    const auto desktop = makeNotifySendNotifier("flashloader");
    EXPECT_TRUE(desktop->notify("Le port série ne s'ouvre pas",
                                "port COM1 (/x/COM1): $(reboot) `id` ; 'a\"\nkl720 ports"));
    // Five bars for five arguments: the line break, quotes and `$(reboot)` stay inside the last
    // one, unexpanded.
    EXPECT_EQ(words(),
              "--app-name=flashloader|--icon=kl720-service-tools|--|Le port série ne s'ouvre "
              "pas|port COM1 (/x/COM1): $(reboot) `id` ; 'a\"\nkl720 ports|");
}

TEST(NotifySendAbsent, ANotifierThatCannotStartSaysSo) {
    const std::string previous = std::getenv("PATH") ? std::getenv("PATH") : "";
    TempFolder empty;
    ::setenv("PATH", empty.path().c_str(), 1);
    // Captured around the one call and ended before the checks, so their own messages are not
    // swallowed.
    testing::internal::CaptureStderr();
    const bool handed = makeNotifySendNotifier("backuptool")->notify("a", "b");
    const std::string said = testing::internal::GetCapturedStderr();
    ::setenv("PATH", previous.c_str(), 1);
    EXPECT_FALSE(handed);
    EXPECT_EQ(said, "notify-send: introuvable (paquet libnotify-bin)\n");
}

}  // namespace
}  // namespace kl720::test
