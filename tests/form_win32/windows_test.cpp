#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "backuptool/backup_image.h"
#include "doubles/temp_folder.h"
#include "flashloader/sector_map.h"
#include "form/backup_form_table.h"
#include "form/flash_control_names.h"
#include "form/flash_form_table.h"
#include "form/form_table.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"
#include "simulator/pty/pseudo_terminal.h"
#include "system/program_profile.h"
#include "tests/backuptool/image_bytes.h"
#include "tests/flashloader/flash_expectations.h"
#include "tests/form_win32/wine_window_driver.h"
#include "tests/support/journal_lines.h"

// The Win32 windows of flashloader.exe and backuptool.exe under Wine on an X display, driven as
// the operator drives them (keys to the focused window, clicks at the controls' places on the
// screen), against the simulated instrument linked as COM1 in their working folder. A message box
// is a top-level window of its own whose X name is its caption.
//
// The programs and Wine come from the environment: KL720_WINE, KL720_FLASHLOADER_EXE,
// KL720_BACKUPTOOL_EXE, and KL720_WINE_LINE, the link that Wine's COM1 is mapped to and that is
// pointed at the working folder's COM1 before each start. The pictures of the windows go to
// KL720_WINE_LOGS (or the temporary folder), and to docs/screenshots when
// KL720_README_SCREENSHOTS is 1.

namespace kl720::test {
namespace {

using namespace std::chrono_literals;
using namespace journal_columns;
namespace wine = ::kl720::test::wine;

constexpr auto kStartUp = 60s;  // a first start of Wine on a new display takes a while
constexpr auto kBoxWait = 30s;
constexpr auto kRunWait = 180s;
// The height of Wine's menu bar, between the top of the X window and the client area (measured
// on the screen: the menu bar's white rows end 20 rows below the X window's top).
constexpr int kMenuBarHeight = 20;

const std::string kCommunicationCaption = "Défaut de communication";
const std::string kNoIdentification = "Initialisation: Caractère D5h non recu";
const std::string kProtectionCaption = "ATTENTION: Flash protégée!";

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// 8192 data bytes unlike the simulator's sample data, and their image with the group sums.
Bytes otherData() {
    Bytes data(kImageDataBytes);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 29 + i / 131 + 3);
    }
    return data;
}

const form::FormTable& tableOf(Program program) {
    return program == Program::FlashTerminal ? form::flashFormTable() : form::backupFormTable();
}

// A control's place in the window's client area: its own place plus its parents'.
form::Rect clientPlace(const form::FormTable& table, const std::string& name) {
    for (const form::Control& control : table.controls) {
        if (control.name == name) {
            form::Rect place = control.place;
            if (!control.parent.empty()) {
                const form::Rect parent = clientPlace(table, control.parent);
                place.left += parent.left;
                place.top += parent.top;
            }
            return place;
        }
    }
    ADD_FAILURE() << "no control " << name;
    return {};
}

// A working folder with the simulator's monitors and application, Vits_com.txt at 115200 bit/s,
// a flash that holds a pattern without FFh, and, once started, the simulated instrument on COM1
// paced at the line rate, ready for run after run.
class Win32WindowsBench : public testing::Test {
  protected:
    void SetUp() override {
        wine_ = environment("KL720_WINE");
        line_ = environment("KL720_WINE_LINE");
        exes_[0] = environment("KL720_FLASHLOADER_EXE");
        exes_[1] = environment("KL720_BACKUPTOOL_EXE");
        if (wine_.empty() || line_.empty() || exes_[0].empty() || exes_[1].empty()) {
            GTEST_SKIP() << "KL720_WINE, KL720_WINE_LINE, KL720_FLASHLOADER_EXE and "
                            "KL720_BACKUPTOOL_EXE name Wine, its COM1 link and the programs";
        }
        if (environment("DISPLAY").empty()) {
            GTEST_SKIP() << "no X display (DISPLAY)";
        }
        sim::writeSampleFiles(folder.path());
        writeText(folder.file("Vits_com.txt"), "115200");
        writeBytes(flashImage, untouchedFlash());
        config.flashImagePath = flashImage;
        config.dataPath = dataFile;
        config.paceAtLineRate = true;
        config.eraseMs = 2;
        config.eraseMsSector11 = 5;
        config.autoPowerCycle = true;
    }

    void TearDown() override {
        closeProgram();
        if (instrument) {
            instrument->stop();
        }
    }

    void startInstrument() {
        instrument = std::make_unique<sim::Instrument>(config);
        instrument->linkAsPort(folder.path(), 1);
        instrument->start();
    }

    // Starts the program in the working folder, Wine's COM1 leading to the folder's COM1.
    void startProgram(Program program, const std::string& desktopSize = "") {
        program_ = program;
        std::filesystem::remove(line_);
        std::filesystem::create_symlink(folder.file("COM1"), line_);
        const std::string& exe = exes_[program == Program::FlashTerminal ? 0 : 1];
        running_ = std::make_unique<wine::WineProgram>(wine_, exe, folder.path(),
                                                       folder.file("wine.log"), desktopSize);
    }

    // Closes the program from its window when it has one; returns whether it ended by itself.
    bool closeProgram() {
        if (!running_) {
            return false;
        }
        bool ended = false;
        if (const auto desktop = running_->desktopWindow()) {
            ended = running_->close(*desktop, 10s);
        } else if (!window_.empty()) {
            ended = running_->close(window_, 10s);
        }
        running_.reset();
        window_.clear();
        return ended;
    }

    const std::string& caption() const { return tableOf(program_).caption; }

    // The program's main window once it shows, or none after `timeout`.
    bool waitForMainWindow(std::chrono::milliseconds timeout = kStartUp) {
        std::vector<wine::WindowId> found;
        const bool shown = wine::waitUntil(
            [&] {
                found = wine::visibleWindowsNamed(caption());
                return !found.empty() || !running_->running();
            },
            timeout);
        if (!shown || found.empty()) {
            return false;
        }
        EXPECT_EQ(found.size(), 1u) << "one main window";
        window_ = found.front();
        return true;
    }

    static std::optional<wine::WindowId> waitForBox(const std::string& boxCaption,
                                                    std::chrono::milliseconds timeout = kBoxWait) {
        std::vector<wine::WindowId> found;
        if (!wine::waitUntil(
                [&] {
                    found = wine::visibleWindowsNamed(boxCaption);
                    return !found.empty();
                },
                timeout)) {
            return std::nullopt;
        }
        EXPECT_EQ(found.size(), 1u) << "one box " << boxCaption;
        return found.front();
    }

    // Answers the box with `key` and waits for it to go.
    static bool answerBox(const wine::WindowId& box, const std::string& boxCaption,
                          const std::string& key) {
        return wine::pressKeys(box, {key}) &&
               wine::waitUntil([&] { return wine::visibleWindowsNamed(boxCaption).empty(); }, 10s);
    }

    // The named windows on the screen besides the program's main window.
    std::vector<std::string> otherWindows() const {
        std::vector<std::string> names = wine::visibleWindowNames();
        std::erase(names, caption());
        return names;
    }

    // A click in the middle of a control of the main window.
    void click(const std::string& control) {
        const auto geometry = wine::geometryOf(window_);
        ASSERT_TRUE(geometry);
        const form::Rect place = clientPlace(tableOf(program_), control);
        ASSERT_TRUE(wine::clickAt(geometry->x + place.left + place.width / 2,
                                  geometry->y + kMenuBarHeight + place.top + place.height / 2));
    }

    void pressEnter() { ASSERT_TRUE(wine::pressKeys(window_, {"Return"})); }
    void pressKeys(const std::vector<std::string>& keys) {
        ASSERT_TRUE(wine::pressKeys(window_, keys));
    }

    // The screen once two readings a little apart agree, so that what a key changed is drawn.
    static wine::Screenshot settledScreen() {
        wine::Screenshot shot;
        wine::waitUntil(
            [&] {
                const wine::Screenshot previous = shot;
                std::this_thread::sleep_for(150ms);
                shot = wine::Screenshot::ofScreen();
                return !shot.empty() && shot == previous;
            },
            10s);
        return shot;
    }

    // The pixels of a control of the main window, row by row, as `shot` shows them.
    std::vector<std::uint32_t> pixelsOf(const wine::Screenshot& shot, const std::string& control) {
        std::vector<std::uint32_t> pixels;
        const auto geometry = wine::geometryOf(window_);
        if (!geometry || shot.empty()) {
            return pixels;
        }
        const form::Rect place = clientPlace(tableOf(program_), control);
        for (int y = 0; y < place.height; ++y) {
            for (int x = 0; x < place.width; ++x) {
                pixels.push_back(shot.pixel(geometry->x + place.left + x,
                                            geometry->y + kMenuBarHeight + place.top + y));
            }
        }
        return pixels;
    }

    std::vector<std::vector<std::string>> journal() const {
        return journalRows(folder.file("Journal_KL720.csv"));
    }

    // Waits for the journal line of the `count`th run, which the run writes as it ends.
    bool waitForJournalLines(std::size_t count, std::chrono::milliseconds timeout = kRunWait) {
        return wine::waitUntil([&] { return journal().size() >= count; }, timeout);
    }

    bool programRunsWithItsWindow() {
        return running_->running() && wine::visibleWindowsNamed(caption()).size() == 1;
    }

    TempFolder folder;
    const std::string flashImage = folder.file("flash.bin");
    const std::string dataFile = folder.file("data.bin");
    sim::InstrumentConfig config;
    std::unique_ptr<sim::Instrument> instrument;

  private:
    std::string wine_;
    std::string line_;
    std::string exes_[2];
    Program program_ = Program::FlashTerminal;
    std::unique_ptr<wine::WineProgram> running_;
    wine::WindowId window_;
};

// Where the pictures of the windows go.
std::string pictureFolder() {
    if (environment("KL720_README_SCREENSHOTS") == "1") {
        return std::string(KL720_SOURCE_DIR) + "/docs/screenshots";
    }
    std::string logs = environment("KL720_WINE_LOGS");
    if (logs.empty()) {
        logs = (std::filesystem::temp_directory_path() / "kl720-win32-windows").string();
    }
    std::filesystem::create_directories(logs);
    return logs;
}

struct OpeningCase {
    const char* name;
    Program program;
    const char* picture;
};

void PrintTo(const OpeningCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32WindowOpening : public Win32WindowsBench,
                           public testing::WithParamInterface<OpeningCase> {};

// Without a window manager Wine draws neither frame nor title bar: the X window is the window's
// inside below them (its menu bar and client area), as a window manager would frame it. Its
// frame is then read from its width, which leaves the same frame on each side and below. On a
// Wine desktop Wine draws the whole window, and its outer edges show on the screen.
TEST_P(Win32WindowOpening, OpensWithItsCaptionAtItsPlaceAndSize) {
    const OpeningCase& c = GetParam();
    const ProgramProfile& profile = profileOf(c.program);
    startInstrument();

    startProgram(c.program);
    ASSERT_TRUE(waitForMainWindow()) << c.name << " shows no window named " << caption();
    EXPECT_EQ(otherWindows(), std::vector<std::string>{});
    const auto inside = wine::geometryOf(wine::visibleWindowsNamed(caption()).front());
    ASSERT_TRUE(inside);
    const int frame = (profile.outerWidth - inside->width) / 2;
    std::cout << c.name << ": X window " << inside->width << "x" << inside->height << " at "
              << inside->x << "," << inside->y << " (frame " << frame << ", title bar "
              << profile.outerHeight - inside->height - 2 * frame << ")\n";
    EXPECT_EQ((profile.outerWidth - inside->width) % 2, 0);
    EXPECT_GT(frame, 0);
    EXPECT_LE(frame, 8);
    EXPECT_EQ(inside->x, form::kFormLeft + frame);
    EXPECT_EQ(inside->y + inside->height + frame, form::kFormTop + profile.outerHeight);
    EXPECT_GT(inside->height, profile.outerHeight - 2 * frame - 40) << "a title bar of its height";
    EXPECT_TRUE(closeProgram()) << "Alt+F4 closes the window and ends the program";

    startProgram(c.program, "1024x768");
    // The screen once the window shows on the desktop and its drawing has settled.
    const int middleX = form::kFormLeft + profile.outerWidth / 2;
    const int middleY = form::kFormTop + profile.outerHeight / 2;
    wine::Screenshot shot;
    std::uint32_t desktop = 0;
    const bool drawn = wine::waitUntil(
        [&] {
            const wine::Screenshot previous = shot;
            shot = wine::Screenshot::ofScreen();
            if (shot.empty() || shot.width() != 1024) {
                return false;
            }
            desktop = shot.pixel(2, 2);
            return shot.pixel(middleX, middleY) != desktop && shot.pixel(middleX, 2) == desktop &&
                   shot == previous;
        },
        kStartUp);
    const std::string picture = pictureFolder() + "/" + c.picture;
    if (!drawn) {
        shot.savePng(picture);
    }
    ASSERT_TRUE(drawn) << "no window drawn on the Wine desktop: " << picture;
    const auto firstNotDesktop = [&](int from, int step, bool alongX, int across) {
        for (int at = from; at >= 0 && at < (alongX ? shot.width() : shot.height()); at += step) {
            if ((alongX ? shot.pixel(at, across) : shot.pixel(across, at)) != desktop) {
                return at;
            }
        }
        return -1;
    };
    const int left = firstNotDesktop(0, 1, true, middleY);
    const int right = firstNotDesktop(shot.width() - 1, -1, true, middleY);
    const int top = firstNotDesktop(0, 1, false, middleX);
    const int bottom = firstNotDesktop(shot.height() - 1, -1, false, middleX);
    std::cout << c.name << ": on the Wine desktop " << right - left + 1 << "x" << bottom - top + 1
              << " at " << left << "," << top << "\n";
    EXPECT_EQ(left, form::kFormLeft);
    EXPECT_EQ(top, form::kFormTop);
    EXPECT_EQ(right - left + 1, profile.outerWidth);
    EXPECT_EQ(bottom - top + 1, profile.outerHeight);
    EXPECT_TRUE(shot.savePng(picture)) << picture;
    std::cout << c.name << ": picture " << picture << "\n";
    EXPECT_TRUE(closeProgram()) << "Alt+F4 closes the window and the desktop with it";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, Win32WindowOpening,
    testing::Values(OpeningCase{"Flashloader", Program::FlashTerminal, "flashloader-win32.png"},
                    OpeningCase{"Backuptool", Program::BackupTool, "backuptool-win32.png"}),
    [](const testing::TestParamInfo<OpeningCase>& instance) { return instance.param.name; });

using Win32FlashWindow = Win32WindowsBench;

// The wall time from Enter to the end of the flash write is printed as a measurement.
TEST_F(Win32FlashWindow, AFabricationFlashStartedWithEnterWritesTheWholeFlash) {
    writeText(folder.file("type_logiciel.txt"), "2");
    startInstrument();
    startProgram(Program::FlashTerminal);
    ASSERT_TRUE(waitForMainWindow());

    pressEnter();
    const auto pressed = std::chrono::steady_clock::now();
    const bool written = instrument->waitForPhase(sim::Instrument::Phase::Finished, 180000);
    const auto writeEnded = std::chrono::steady_clock::now();
    ASSERT_TRUE(written) << "the flash write did not end; windows: "
                         << testing::PrintToString(otherWindows());
    ASSERT_TRUE(waitForJournalLines(1, 20s));
    const auto journalled = std::chrono::steady_clock::now();
    const auto seconds = [&](auto end) {
        return std::chrono::duration<double>(end - pressed).count();
    };
    std::cout << "Fabrication flash under Wine: " << seconds(writeEnded)
              << " s from Enter to the end of the flash write, " << seconds(journalled)
              << " s to the journal line\n";
    RecordProperty("flash_write_seconds", std::to_string(seconds(writeEnded)));

    EXPECT_EQ(otherWindows(), std::vector<std::string>{}) << "no box";
    EXPECT_TRUE(programRunsWithItsWindow());
    const auto rows = journal();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 15u);
    EXPECT_EQ(rows[0][kJournalProgram], "flashloader");
    EXPECT_EQ(rows[0][kJournalOperation], "flash");
    EXPECT_EQ(rows[0][kJournalPort], "COM1");
    EXPECT_EQ(rows[0][kJournalSpeed], "115200");
    EXPECT_EQ(rows[0][kJournalFile], wine::windowsPath(folder.file("KL760.h86")));
    EXPECT_EQ(rows[0][kJournalSectors], "0-18");
    EXPECT_EQ(rows[0][kJournalResult], "ok");
    // Windows names the computer and the account as Wine gives them.
    EXPECT_FALSE(rows[0][kJournalStation].empty());
    EXPECT_FALSE(rows[0][kJournalAccount].empty());
    EXPECT_EQ(rows[0][kJournalInstrument], "");
    EXPECT_EQ(rows[0][kJournalState], "à jour");

    instrument->stop();
    EXPECT_TRUE(readBytes(flashImage) ==
                expectedFlash(selectionFor(2), sim::sampleApplicationContent()));
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

// Enter on the speed selector starts a run, which disables the selector while it lasts. The
// keyboard must still work afterwards: a second Enter starts the second run.
TEST_F(Win32FlashWindow, EnterOnTheSpeedSelectorStartsRunAfterRun) {
    writeText(folder.file("type_logiciel.txt"), "0");  // "Client - SAV": no sector box to Tab
    startInstrument();
    startProgram(Program::FlashTerminal);
    ASSERT_TRUE(waitForMainWindow());

    pressKeys({"Tab"});  // from "Transfert Flash" to the speed selector
    pressEnter();
    ASSERT_TRUE(waitForJournalLines(1)) << "windows: " << testing::PrintToString(otherWindows());
    pressEnter();
    ASSERT_TRUE(waitForJournalLines(2, 60s)) << "Enter after the run started nothing; windows: "
                                             << testing::PrintToString(otherWindows());
    EXPECT_EQ(journal()[0].at(kJournalResult), "ok");
    EXPECT_EQ(journal()[1].at(kJournalResult), "ok");
    EXPECT_EQ(otherWindows(), std::vector<std::string>{}) << "no box";
}

// Under "Spécial" the operator ticks the sector boxes from the keyboard: the box that has the
// focus shows it, Tab moves the mark on, and Space ticks the box that shows it.
TEST_F(Win32FlashWindow, TheSectorBoxWithTheFocusShowsIt) {
    writeText(folder.file("type_logiciel.txt"), "1");
    startInstrument();
    startProgram(Program::FlashTerminal);
    ASSERT_TRUE(waitForMainWindow());
    const auto sectorBoxes = [&](const wine::Screenshot& shot) {
        std::vector<std::vector<std::uint32_t>> boxes;
        for (int n = 0; n < kSectorCount; ++n) {
            boxes.push_back(pixelsOf(shot, form::flash_controls::sectorBoxName(n)));
        }
        return boxes;
    };
    const auto changed = [](const auto& before, const auto& after) {
        std::vector<int> sectors;
        for (std::size_t n = 0; n < before.size(); ++n) {
            if (before[n] != after[n]) {
                sectors.push_back(static_cast<int>(n));
            }
        }
        return sectors;
    };

    const auto atStart = sectorBoxes(settledScreen());
    ASSERT_FALSE(atStart[0].empty());
    pressKeys({"Tab"});  // from "Transfert Flash" to sector 0's box
    const auto onFirst = sectorBoxes(settledScreen());
    EXPECT_EQ(changed(atStart, onFirst), std::vector<int>{0}) << "the mark comes on sector 0";
    pressKeys({"Tab"});
    const auto onSecond = sectorBoxes(settledScreen());
    EXPECT_EQ(changed(onFirst, onSecond), (std::vector<int>{0, 1})) << "the mark moves on";
    EXPECT_EQ(onSecond[0], atStart[0]) << "sector 0's box as it was";
    pressKeys({"space"});
    const auto ticked = sectorBoxes(settledScreen());
    EXPECT_EQ(changed(onSecond, ticked), std::vector<int>{1}) << "Space ticks the marked box";
}

struct ProtectionCase {
    const char* name;
    const char* key;
    bool written;
    const char* result;
};

void PrintTo(const ProtectionCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32ProtectionQuestion : public Win32WindowsBench,
                                public testing::WithParamInterface<ProtectionCase> {};

// "Client - SAV" with sector 5, one of its sectors, reported protected.
TEST_P(Win32ProtectionQuestion, TheAnswerDecidesWhetherTheFlashIsWritten) {
    const ProtectionCase& c = GetParam();
    writeText(folder.file("type_logiciel.txt"), "0");
    config.protectedSectors[5] = true;
    startInstrument();
    startProgram(Program::FlashTerminal);
    ASSERT_TRUE(waitForMainWindow());

    pressEnter();
    const auto box = waitForBox(kProtectionCaption, kRunWait);
    ASSERT_TRUE(box) << "no box " << kProtectionCaption
                     << "; windows: " << testing::PrintToString(otherWindows());
    EXPECT_TRUE(journal().empty()) << "the run waits for the answer";
    ASSERT_TRUE(answerBox(*box, kProtectionCaption, c.key));
    ASSERT_TRUE(waitForJournalLines(1));

    EXPECT_EQ(otherWindows(), std::vector<std::string>{}) << "no box";
    EXPECT_TRUE(programRunsWithItsWindow());
    EXPECT_EQ(journal()[0].at(kJournalResult), c.result);
    instrument->stop();
    const Bytes expected = c.written
                               ? expectedFlash(selectionFor(0), sim::sampleApplicationContent())
                               : untouchedFlash();
    EXPECT_TRUE(readBytes(flashImage) == expected);
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Answers, Win32ProtectionQuestion,
                         testing::Values(ProtectionCase{"Cancel", "Escape", false, "non"},
                                         ProtectionCase{"Ok", "Return", true, "ok"}),
                         [](const testing::TestParamInfo<ProtectionCase>& instance) {
                             return instance.param.name;
                         });

using Win32BackupWindow = Win32WindowsBench;

TEST_F(Win32BackupWindow, BackupFromButton1ThenRestoreOfAnotherImageFromButton2) {
    startInstrument();
    startProgram(Program::BackupTool);
    ASSERT_TRUE(waitForMainWindow());
    const std::string image = folder.file("KL720.sav");

    click("Button1");
    ASSERT_TRUE(waitForJournalLines(1)) << "windows: " << testing::PrintToString(otherWindows());
    EXPECT_EQ(otherWindows(), std::vector<std::string>{}) << "no box";
    EXPECT_TRUE(readBytes(image) == imageOf(sim::sampleDataBytes()));
    EXPECT_EQ(journal()[0].at(kJournalOperation), "backup");
    EXPECT_EQ(journal()[0].at(kJournalResult), "ok");

    const Bytes restored = otherData();
    writeBytes(image, imageOf(restored));
    click("Button2");
    ASSERT_TRUE(waitForJournalLines(2)) << "windows: " << testing::PrintToString(otherWindows());
    EXPECT_EQ(otherWindows(), std::vector<std::string>{}) << "no box";
    EXPECT_EQ(journal()[1].at(kJournalOperation), "restore");
    EXPECT_EQ(journal()[1].at(kJournalResult), "ok");
    EXPECT_TRUE(programRunsWithItsWindow());
    instrument->stop();
    EXPECT_TRUE(readBytes(dataFile) == restored);
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

// The line is made anew while the window holds its port, as when a USB adapter is pulled out and
// plugged in again: the restore, which runs on the port held, opens it again first.
TEST_F(Win32BackupWindow, ARestoreAfterTheLineWasMadeAnewOpensThePortAgain) {
    startInstrument();
    startProgram(Program::BackupTool);
    ASSERT_TRUE(waitForMainWindow());
    click("Button1");
    ASSERT_TRUE(waitForJournalLines(1)) << "windows: " << testing::PrintToString(otherWindows());
    ASSERT_EQ(journal()[0].at(kJournalResult), "ok");

    instrument->stop();
    instrument.reset();
    startInstrument();
    click("Button2");
    // A failure shows its box before the run writes its journal line.
    ASSERT_TRUE(wine::waitUntil([&] { return journal().size() >= 2 || !otherWindows().empty(); },
                                kRunWait));
    ASSERT_EQ(otherWindows(), std::vector<std::string>{}) << "no box";
    ASSERT_TRUE(waitForJournalLines(2));
    EXPECT_EQ(journal()[1].at(kJournalOperation), "restore");
    EXPECT_EQ(journal()[1].at(kJournalResult), "ok");
    instrument->stop();
    EXPECT_TRUE(readBytes(dataFile) == sim::sampleDataBytes());
    EXPECT_EQ(instrument->violations(), std::vector<std::string>{});
}

// The focus is on "KL720 --> PC" when the window opens: Enter presses it at once.
TEST_F(Win32BackupWindow, EnterAtTheStartPressesTheFocusedButton) {
    startInstrument();
    startProgram(Program::BackupTool);
    ASSERT_TRUE(waitForMainWindow());

    pressEnter();
    ASSERT_TRUE(waitForJournalLines(1)) << "windows: " << testing::PrintToString(otherWindows());
    EXPECT_EQ(journal()[0].at(kJournalOperation), "backup");
    EXPECT_EQ(journal()[0].at(kJournalResult), "ok");
    EXPECT_TRUE(readBytes(folder.file("KL720.sav")) == imageOf(sim::sampleDataBytes()));
}

// What answers on COM1 when a run starts.
enum class Peer {
    SilentInstrument,  // the simulated instrument whose ROM loader never answers the zero byte
    QuietLine,         // a line with nobody at the other end
};

struct SilentCase {
    const char* name;
    Program program;
    Peer peer;
    const char* start;  // the control clicked; none: Enter
};

void PrintTo(const SilentCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32SilentInstrument : public Win32WindowsBench,
                              public testing::WithParamInterface<SilentCase> {};

TEST_P(Win32SilentInstrument, TheFailureBoxComesAndOkLeavesTheWindowOpen) {
    const SilentCase& c = GetParam();
    sim::PseudoTerminal quietLine;
    if (c.peer == Peer::SilentInstrument) {
        config.faults = {sim::Fault{sim::Step::RomIdentification, -1, sim::FaultKind::Silent}};
        startInstrument();
    } else {
        quietLine.linkAsPort(folder.path(), 1);
    }
    startProgram(c.program);
    ASSERT_TRUE(waitForMainWindow());

    if (c.start == nullptr) {
        pressEnter();
    } else {
        click(c.start);
    }
    const auto box = waitForBox(kCommunicationCaption);
    ASSERT_TRUE(box) << "windows: " << testing::PrintToString(otherWindows());
    EXPECT_EQ(otherWindows(), std::vector<std::string>{kCommunicationCaption});
    EXPECT_TRUE(journal().empty()) << "the run waits for the OK";
    ASSERT_TRUE(answerBox(*box, kCommunicationCaption, "Return"));
    ASSERT_TRUE(waitForJournalLines(1, 10s));

    EXPECT_EQ(journal()[0].at(kJournalResult), kNoIdentification);
    EXPECT_EQ(otherWindows(), std::vector<std::string>{});
    EXPECT_TRUE(programRunsWithItsWindow());
}

INSTANTIATE_TEST_SUITE_P(
    Peers, Win32SilentInstrument,
    testing::Values(SilentCase{"FlashloaderNoIdentificationByte", Program::FlashTerminal,
                               Peer::SilentInstrument, nullptr},
                    SilentCase{"BackuptoolQuietLine", Program::BackupTool, Peer::QuietLine,
                               "Button1"}),
    [](const testing::TestParamInfo<SilentCase>& instance) { return instance.param.name; });

struct ProgramCase {
    const char* name;
    Program program;
};

void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class Win32MissingPort : public Win32WindowsBench,
                         public testing::WithParamInterface<ProgramCase> {};

// Port_com.txt names COM3, which Wine maps to nothing here. The box comes before the window
// shows; the window opens once it is answered.
TEST_P(Win32MissingPort, TheRememberedPortsOpenFailureShowsBeforeTheWindow) {
    writeText(folder.file("Port_com.txt"), "3");
    startInstrument();
    startProgram(GetParam().program);

    const auto box = waitForBox("ERROR", kStartUp);
    ASSERT_TRUE(box) << "windows: " << testing::PrintToString(wine::visibleWindowNames());
    EXPECT_EQ(wine::visibleWindowNames(), std::vector<std::string>{"ERROR"});
    ASSERT_TRUE(answerBox(*box, "ERROR", "Return"));
    ASSERT_TRUE(waitForMainWindow(10s));
    EXPECT_EQ(otherWindows(), std::vector<std::string>{});
    EXPECT_TRUE(journal().empty());
}

INSTANTIATE_TEST_SUITE_P(Programs, Win32MissingPort,
                         testing::Values(ProgramCase{"Flashloader", Program::FlashTerminal},
                                         ProgramCase{"Backuptool", Program::BackupTool}),
                         [](const testing::TestParamInfo<ProgramCase>& instance) {
                             return instance.param.name;
                         });

}  // namespace
}  // namespace kl720::test
