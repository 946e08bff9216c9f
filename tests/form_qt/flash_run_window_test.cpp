#include <gtest/gtest.h>

#include <QProgressBar>
#include <QTest>

#include "form_qt/qt_colours.h"
#include "journal/journal_name.h"
#include "simulator/instrument/instrument.h"
#include "simulator/memory/sample_files.h"
#include "system/sha256.h"
#include "system/station_names.h"
#include "tests/form_qt/painted_texts.h"
#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"
#include "tests/support/journal_lines.h"

namespace kl720::form_qt::test {
namespace {

using namespace ::kl720::test::journal_columns;
using ::kl720::test::journalRows;

// The flash terminal in a folder with the generated monitor and application files, and the
// simulated instrument on COM1. The instrument answers at once: what is looked at here is the
// window, and the run's timing against a paced line has its own tests.
class FlashRunWindowTest : public ::testing::Test {
  protected:
    FlashRunWindowTest() {
        sim::writeSampleFiles(bench.folder());
        bench.writeText("Vits_com.txt", "115200");
    }

    void startInstrument() {
        config.autoPowerCycle = true;
        config.paceAtLineRate = false;
        config.eraseMs = 1;
        config.eraseMsSector11 = 2;
        instrument = std::make_unique<sim::Instrument>(config);
        instrument->linkAsPort(bench.folder(), 1);
        instrument->start();
        window = std::make_unique<FlashWindow>(bench.boxes);
        window->show();
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, 2000));
    }

    void runToTheEnd() {
        QTest::mouseClick(window->form().Button1, Qt::LeftButton);
        ASSERT_TRUE(window->busy());
        ASSERT_TRUE(waitUntil([&] { return !window->busy(); }, 60000));
        QTest::qWait(20);  // the labels that the run leaves to the next paint
    }

    static QColor backgroundOf(const QLabel* label) {
        return label->autoFillBackground() ? label->palette().color(QPalette::Window)
                                           : QColor(Qt::transparent);
    }

    WindowBench bench;
    sim::InstrumentConfig config;
    std::unique_ptr<sim::Instrument> instrument;
    std::unique_ptr<FlashWindow> window;
};

TEST_F(FlashRunWindowTest, ACompleteRunFromTheButtonEndsOnItsOutcomeTable) {
    startInstrument();
    const FlashForm& form = window->form();
    PaintedTexts flashStates(*form.Lb_etat_flash);
    std::vector<int> gauge2;
    QObject::connect(form.Gauge2, &QProgressBar::valueChanged,
                     [&](int value) { gauge2.push_back(value); });

    runToTheEnd();

    EXPECT_TRUE(bench.boxes.shown.empty()) << bench.boxes.shown.front().text;
    EXPECT_EQ(bench.boxes.beeps, 1);
    EXPECT_TRUE(instrument->violations().empty()) << instrument->violations().front();

    // Each phase showed on the screen as it came, and the gauge passed every percentage.
    const std::vector<std::string> phases = {"Etat inactif", " Contrôle de protection ",
                                             " Effacement en cours ", " Ecriture en cours ",
                                             " Ecriture terminée "};
    EXPECT_EQ(flashStates.texts, phases);
    ASSERT_EQ(gauge2.size(), 100u);
    for (int percent = 1; percent <= 100; ++percent) {
        EXPECT_EQ(gauge2[static_cast<std::size_t>(percent - 1)], percent);
    }

    EXPECT_EQ(textOf(form.Lb_etat_boot->text()), " Opération terminée ");
    EXPECT_EQ(backgroundOf(form.Lb_etat_boot), toQColor(kGrey));
    EXPECT_EQ(textOf(form.Lb_etat_flash->text()), " Ecriture terminée ");
    EXPECT_EQ(backgroundOf(form.Lb_etat_flash), toQColor(kLightGreen));
    EXPECT_EQ(form.Gauge1->value(), 100);
    EXPECT_EQ(form.Gauge2->value(), 100);
    // The last data record of the file starts at the last 16-byte boundary it fills.
    const auto content = sim::sampleApplicationContent();
    const std::uint32_t lastRecord = content.rbegin()->first & ~0xFu;
    EXPECT_EQ(textOf(form.Lb_adresse_ecrit->text()), std::to_string(lastRecord));

    // "Client - SAV": sectors 0 and 3 to 8 erased and written; the file also has records in
    // sectors 1, 2, 9 and 11, which stay unsent.
    const std::set<int> selected = {0, 3, 4, 5, 6, 7, 8};
    const std::set<int> sent = {0, 3, 4, 5, 6};
    const std::set<int> unsent = {1, 2, 9, 11};
    for (int n = 0; n < 19; ++n) {
        SCOPED_TRACE(n);
        const auto i = static_cast<std::size_t>(n);
        const bool erased = selected.count(n) != 0;
        EXPECT_EQ(textOf(form.Lb_etat_bloc[i]->text()), erased ? " effacé " : " non protégé ");
        EXPECT_EQ(backgroundOf(form.Lb_etat_bloc[i]), toQColor(kLightYellow));
        const Colour row = sent.count(n) ? kLightRed : unsent.count(n) ? kLightBlue : kButtonFace;
        EXPECT_EQ(backgroundOf(form.roleCaption[i]), toQColor(row));
        // The legend tells the same: the row has the colour of the square beside its caption.
        const ShapeWidget* square = sent.count(n)     ? form.Shape2
                                    : unsent.count(n) ? form.Shape1
                                                      : form.Shape3;
        ASSERT_TRUE(square->fill().has_value());
        EXPECT_EQ(backgroundOf(form.roleCaption[i]), *square->fill());
    }
    const std::pair<const ShapeWidget*, const FormLabel*> legend[] = {
        {form.Shape1, form.Label41}, {form.Shape2, form.Label42}, {form.Shape3, form.Label43}};
    const char* const captions[] = {"Bloc logiciel non sélectionné",
                                    "Bloc logiciel sélectionné et transmis", "Hors logiciel"};
    for (std::size_t k = 0; k < std::size(legend); ++k) {
        EXPECT_EQ(textOf(legend[k].second->text()), captions[k]);
        EXPECT_EQ(legend[k].second->y(), legend[k].first->y());
        EXPECT_LT(legend[k].first->geometry().right(), legend[k].second->x());
    }

    EXPECT_TRUE(form.Port->isEnabled());
    EXPECT_TRUE(form.Vitesse->isEnabled());
    EXPECT_FALSE(window->port().isOpen());

    const auto rows = journalRows(bench.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].size(), 15u);
    EXPECT_EQ(rows[0][kJournalProgram], "flashloader");
    EXPECT_EQ(rows[0][kJournalOperation], "flash");
    EXPECT_EQ(rows[0][kJournalPort], "COM1");
    EXPECT_EQ(rows[0][kJournalSpeed], "115200");
    EXPECT_EQ(rows[0][kJournalFile], bench.file("KL760.h86"));
    EXPECT_EQ(rows[0][kJournalSha], *fileSha256(bench.file("KL760.h86")));
    EXPECT_EQ(rows[0][kJournalSectors], "0 3-8");
    EXPECT_EQ(rows[0][kJournalResult], "ok");
    EXPECT_EQ(rows[0][kJournalStation], journalNameOrEmpty(platform::stationName()));
    EXPECT_EQ(rows[0][kJournalAccount], journalNameOrEmpty(platform::accountName()));
    EXPECT_EQ(rows[0][kJournalInstrument], "") << "the window has no field for it";
    EXPECT_EQ(rows[0][kJournalState], "à jour");
}

// A flash that fails in the write: the window shows what it always showed, a box and no more;
// its journal line says which sectors the instrument erased and up to where it was written.
TEST_F(FlashRunWindowTest, AFailedWriteLeavesTheWindowAsItWasAndTheJournalSaysWhatTheKl720Holds) {
    config.faults = {{sim::Step::FlashFrameReply, 3, sim::FaultKind::WrongByte, 0x00}};
    startInstrument();
    runToTheEnd();

    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].text, "Checksum non reçue ou incorrecte");
    EXPECT_EQ(textOf(window->form().Lb_etat_flash->text()), " Ecriture en cours ");
    const auto rows = journalRows(bench.file("Journal_KL720.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][kJournalResult], "Checksum non reçue ou incorrecte");
    // The fourth frame is refused: the three before it are the file's first records, 16 bytes
    // each from address 0.
    EXPECT_EQ(rows[0][kJournalState],
              "programme incomplet: secteurs effacés 0 3-8, écrit jusqu'à 2Fh");
}

TEST_F(FlashRunWindowTest, CancelAtTheProtectionQuestionEndsTheRunOnTheProtectionStates) {
    config.protectedSectors[5] = true;
    startInstrument();
    bench.boxes.answers = {false};
    // What the screen showed when the question came up.
    PaintedTexts flashStates(*window->form().Lb_etat_flash);
    PaintedTexts sector5(*window->form().Lb_etat_bloc[5]);
    std::string flashAtQuestion;
    std::string sector5AtQuestion;
    bench.boxes.onShown = [&] {
        flashAtQuestion = flashStates.texts.empty() ? "" : flashStates.texts.back();
        sector5AtQuestion = sector5.texts.empty() ? "" : sector5.texts.back();
    };
    runToTheEnd();
    EXPECT_EQ(flashAtQuestion, " Contrôle de protection ");
    EXPECT_EQ(sector5AtQuestion, " protégé ");

    ASSERT_EQ(bench.boxes.shown.size(), 1u);
    EXPECT_EQ(bench.boxes.shown[0].kind, "question");
    EXPECT_EQ(bench.boxes.shown[0].text, "Voulez-vous continuer?");
    EXPECT_EQ(bench.boxes.shown[0].caption, "ATTENTION: Flash protégée!");
    EXPECT_TRUE(bench.boxes.shown[0].errorIcon);

    const FlashForm& form = window->form();
    EXPECT_EQ(textOf(form.Lb_etat_flash->text()), " Contrôle de protection ");
    EXPECT_EQ(textOf(form.Lb_etat_bloc[5]->text()), " protégé ");
    EXPECT_EQ(backgroundOf(form.Lb_etat_bloc[5]), toQColor(kWhite));
    EXPECT_EQ(textOf(form.Lb_etat_bloc[4]->text()), " non protégé ");
    EXPECT_EQ(form.Gauge2->value(), 0);
    EXPECT_EQ(textOf(form.Lb_adresse_ecrit->text()), "0");
    EXPECT_TRUE(form.Port->isEnabled());
    EXPECT_FALSE(window->port().isOpen());
}

}  // namespace
}  // namespace kl720::form_qt::test
