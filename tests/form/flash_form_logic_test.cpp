/*
 * Drives the flash window's logic without a toolkit: the tests send it the operator's picks, ticks
 * and clicks by control name, then read what it showed in the fake view, wrote to the working
 * folder and sent to the scripted instrument. Each test calls FormCreate first, which leaves the
 * port open and the selectors filled. The fake thread works a run to its end inside the click that
 * starts it, so results can be checked on the next line.
 */
#include "form/flash_form_logic.h"

#include <gtest/gtest.h>

#include "doubles/test_files.h"
#include "form/flash_control_names.h"
#include "simulator/memory/sample_files.h"
#include "tests/flashloader/flash_expectations.h"
#include "tests/form/fake_window.h"

namespace kl720::test {
namespace {

class FlashFormLogicTest : public ::testing::Test {
  protected:
    // Runs after bench has made its folder current and before a test calls FormCreate, so the
    // start-up finds the files in place.
    FlashFormLogicTest() { sim::writeSampleFiles(bench.folder.path()); }

    std::vector<int> checkedSectors() {
        std::vector<int> sectors;
        for (int n = 0; n < kSectorCount; ++n) {
            // operator[] adds an unticked, enabled entry for a box the logic has not shown yet,
            // and enabledBoxes would count it. Both helpers therefore make sense only after
            // FormCreate.
            if (view().checks[form::flash_controls::sectorBoxName(n)].checked) {
                sectors.push_back(n);
            }
        }
        return sectors;
    }
    int enabledBoxes() {
        int count = 0;
        for (const auto& [name, check] : view().checks) {
            count += check.enabled ? 1 : 0;
        }
        return count;
    }
    FakeView& view() { return bench.view; }

    // Stays declared before logic, which keeps references to its view, thread and boxes, and whose
    // port maker points back at the bench. Members are destroyed in reverse order, so logic goes
    // first.
    LogicBench bench;
    form::FlashFormLogic logic{bench.view, bench.thread, bench.thread.boxes, bench.portMaker()};
};

TEST_F(FlashFormLogicTest, StartsUpWithItsSettingsItsFilesAndTheClientPresets) {
    logic.FormCreate();
    const std::string& folder = bench.folder.path();
    EXPECT_EQ(readText(folder + "/Port_com.txt"), "1");
    EXPECT_EQ(readText(folder + "/Vits_com.txt"), "38400");
    EXPECT_EQ(readText(folder + "/type_logiciel.txt"), "0");
    EXPECT_EQ(view().placements, 1);
    EXPECT_EQ(view().texts["Label1"], folder + "/bootstra.h86");
    EXPECT_EQ(view().texts["Label2"], folder + "/KL760.h86");
    EXPECT_EQ(view().texts["Lb_adresse_ecrit"], "0");
    const FakeView::Selector& types = view().selectors["ComboB_choix_appli"];
    EXPECT_EQ(types.items, (std::vector<std::string>{"Client - SAV", "Spécial", "Fabrication"}));
    EXPECT_EQ(types.text, "Client - SAV");
    EXPECT_EQ(types.item, 0);
    EXPECT_EQ(view().selectors["Port"].text, "COM1");
    EXPECT_EQ(view().selectors["Vitesse"].text, "38400");
    EXPECT_EQ(checkedSectors(), (std::vector<int>{0, 3, 4, 5, 6, 7, 8}));
    // With the client type the operator sees the preset ticks but can change none of them.
    EXPECT_EQ(enabledBoxes(), 0);
    // Stops the test here if no port was made, since the next line goes through the pointer.
    ASSERT_NE(bench.port, nullptr);
    EXPECT_TRUE(bench.port->isOpen());
    EXPECT_TRUE(bench.thread.boxes.shown.empty());
}

TEST_F(FlashFormLogicTest, ATypePickIsSavedThenDecidesTheBoxesWithTheEraseChoices) {
    logic.FormCreate();
    view().pick(logic, "ComboB_choix_appli", "Spécial");
    EXPECT_EQ(readText(bench.folder.path() + "/type_logiciel.txt"), "1");
    EXPECT_EQ(checkedSectors(), (std::vector<int>{0, 3, 4, 5, 6, 7, 8}));
    // The 19 sector boxes and the two erase choices.
    EXPECT_EQ(enabledBoxes(), 21);

    logic.ticked("Chb_eff_sauv_base", true);
    EXPECT_EQ(checkedSectors(), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 8}));
    // The operator's own tick stands through the next choice.
    logic.ticked(form::flash_controls::sectorBoxName(2), true);
    // Sectors 0 to 8 are ticked by now, so this choice adds 9 to 18 and makes 19. Taking it back
    // removes those ten and leaves sector 2, which the operator ticked by hand.
    logic.ticked("Chb_eff_sauv_appli", true);
    EXPECT_EQ(checkedSectors().size(), 19u);
    logic.ticked("Chb_eff_sauv_appli", false);
    EXPECT_EQ(checkedSectors(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    view().pick(logic, "ComboB_choix_appli", "Fabrication");
    EXPECT_EQ(readText(bench.folder.path() + "/type_logiciel.txt"), "2");
    EXPECT_EQ(checkedSectors().size(), 19u);
    EXPECT_EQ(enabledBoxes(), 0);
}

TEST_F(FlashFormLogicTest, AFlashFromTheButtonProgramsTheSelectedSectorsAndShowsEachPhase) {
    logic.FormCreate();
    view().pick(logic, "ComboB_choix_appli", "Fabrication");
    // The instrument exists only once the logic has made its port, so this has to come after
    // FormCreate.
    bench.instrument->flash = untouchedFlash();
    logic.clicked("Button1");

    EXPECT_EQ(bench.thread.runs, 1);
    EXPECT_EQ(bench.thread.boxes.shown.size(), 0u);
    EXPECT_EQ(bench.thread.boxes.beeps, 1);
    // The "Fabrication" type ticks all the sectors, so the expected flash is built with the whole
    // selection.
    Selection all{};
    all.fill(true);
    EXPECT_TRUE(bench.instrument->flash == expectedFlash(all, sim::sampleApplicationContent()));
    EXPECT_EQ(bench.instrument->complaints(), std::vector<std::string>{});
    // The statuses reach the window one after the other, each to be painted.
    const std::vector<std::string> boot = bench.thread.textsOf("Lb_etat_boot");
    // back() needs at least one text, hence the assertion that ends the test.
    ASSERT_FALSE(boot.empty());
    EXPECT_EQ(boot.back(), " Opération terminée ");
    EXPECT_EQ(bench.thread.textsOf("Lb_etat_flash").back(), " Ecriture terminée ");
    for (const auto& posted : bench.thread.posted) {
        if (posted.control == "Lb_etat_boot" || posted.control == "Lb_etat_flash") {
            EXPECT_EQ(posted.painting, form::Painting::EveryState) << posted.change.text;
        }
    }
    EXPECT_EQ(view().texts[form::flash_controls::sectorStateName(18)], " effacé ");
    // One line in the run journal.
    const std::string journal = readText(bench.folder.path() + "/Journal_KL720.csv");
    EXPECT_NE(journal.find("flashloader"), std::string::npos) << journal;
}

TEST_F(FlashFormLogicTest, NoSecondRunStartsWhileOneLasts) {
    logic.FormCreate();
    // The fake thread calls this with its busy flag already set, before the run's first step. It
    // counts a run only after its own busy check, so the count stays at 1 whether the logic drops
    // the click or the thread refuses it.
    bench.thread.duringRun = [&] {
        logic.clicked("Button1");
        logic.clicked("Fichier1");
    };
    logic.clicked("Button1");
    EXPECT_EQ(bench.thread.runs, 1);
}

TEST_F(FlashFormLogicTest, TheFileDialogSetsTheApplicationFileOnlyForANameItCanUse) {
    logic.FormCreate();
    const std::string before = readText(bench.folder.path() + "/Nameh86.txt");
    struct Case {
        std::optional<std::string> answer;
        bool taken;
    };
    // A cancelled dialog and a name the logic refuses both leave the file as it was. The accepted
    // name comes last, because the first two cases compare with the name read at the start.
    const Case cases[] = {{std::nullopt, false}, {"a.h", false}, {"/tmp/other.h86", true}};
    for (const Case& c : cases) {
        view().fileAnswer = c.answer;
        logic.clicked("Fichier2");
        const std::string expected = c.taken ? *c.answer : before;
        EXPECT_EQ(readText(bench.folder.path() + "/Nameh86.txt"), expected);
        EXPECT_EQ(logic.applicationFile(), expected);
        EXPECT_EQ(view().texts["Label2"], expected);
    }
    // One dialog for each click, the refused answers included; the first one opened on the file
    // set at start-up.
    ASSERT_EQ(view().dialogs.size(), 3u);
    EXPECT_EQ(view().dialogs[0].filter, "(*.h86)");
    EXPECT_EQ(view().dialogs[0].extension, "h86");
    EXPECT_EQ(view().dialogs[0].currentPath, before);
}

TEST_F(FlashFormLogicTest, SortieClosesTheWindowAndTheCloseClosesThePort) {
    logic.FormCreate();
    logic.clicked("exit1");
    EXPECT_EQ(view().closes, 1);
    // The fake view merely counts closeWindow, so the test makes the closing call itself. The port
    // belongs to the logic and bench.port is a bare pointer to it, so logic must still be alive
    // when it is read.
    logic.FormClose();
    EXPECT_FALSE(bench.port->isOpen());
}

}  // namespace
}  // namespace kl720::test
