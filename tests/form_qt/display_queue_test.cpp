/*
 * Exercises the queue that carries display changes from a worker thread to Qt controls, on a real
 * window. A worker makes changes through the run panel or `postAddress`; they wait in the queue
 * until the GUI thread, here the test's own thread, applies them through `apply`, `showNow`, a
 * running frame or `stopFrames`. Two kinds of record tell applying from painting: `gaugeValues`
 * lists the values as they are set, while the paint recorders see what was drawn. The last tests
 * add message boxes and the end of a run, which must both come after whatever was shown before
 * them.
 */
#include "form_qt/display_queue.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <future>
#include <numeric>

#include "doubles/recording_boxes.h"
#include "form/form_panels.h"
#include "form/gui_thread_boxes.h"
#include "form_qt/form_controls.h"
#include "form_qt/on_gui_thread.h"
#include "form_qt/qt_colours.h"
#include "form_qt/qt_window_thread.h"
#include "form_qt/run_guard.h"
#include "tests/form_qt/painted_texts.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

// How many times a control was painted.
class PaintCount : public QObject {
  public:
    // The filter keeps a reference, so the control must outlive this object. The destructor takes
    // the filter off again.
    explicit PaintCount(QWidget& control) : control_(control) { control.installEventFilter(this); }
    ~PaintCount() override { control_.removeEventFilter(this); }

    int paints = 0;

  protected:
    // Returning false lets the event go on to the control, so counting a paint does not stop it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &control_ && event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }

  private:
    QWidget& control_;
};

// oneTo(3) gives {1, 2, 3}. `last` must not be negative, since it becomes the vector's size.
std::vector<int> oneTo(int last) {
    std::vector<int> values(static_cast<std::size_t>(last));
    std::iota(values.begin(), values.end(), 1);
    return values;
}

// A shown window with the controls every run shows, the queue that carries changes to them and
// the run panel that makes those changes.
class RunDisplayTest : public ::testing::Test {
  protected:
    // The window has to be exposed first, because Qt paints nothing on a hidden one and the paint
    // tests would wait in vain. QProgressBar emits valueChanged only when the value differs, so a
    // repeated percentage adds no entry to `gaugeValues`.
    RunDisplayTest() {
        window.resize(400, 200);
        address->setGeometry(10, 130, 200, 20);
        gauge->setGeometry(10, 100, 225, 25);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QObject::connect(gauge, &QProgressBar::valueChanged,
                         [this](int value) { gaugeValues.push_back(value); });
    }

    // `text` is captured by copy because the change runs later, when the caller's string may be
    // gone.
    void postAddress(const QString& text) {
        display.post(*address, Painting::Newest, [this, text] { address->setText(text); });
    }

    // Declared first and so destroyed last: it is the parent of the controls below and deletes
    // them.
    QWidget window;
    FormLabel* bootStatus =
        new FormLabel(&window, "boot", {10, 10}, QStringLiteral("Etat inactif"), QFont(), kTeal);
    FormLabel* transferStatus = new FormLabel(&window, "transfer", {10, 40},
                                              QStringLiteral("Etat inactif"), QFont(), kTeal);
    QProgressBar* loadingGauge = new QProgressBar(&window);
    QProgressBar* gauge = new QProgressBar(&window);
    QComboBox* port = new QComboBox(&window);
    QComboBox* speed = new QComboBox(&window);
    QLabel* address = new QLabel(QStringLiteral("0"), &window);
    QtForm controls{{{"Lb_etat_boot", bootStatus},
                     {"Lb_etat_flash", transferStatus},
                     {"Gauge1", loadingGauge},
                     {"Gauge2", gauge},
                     {"Port", port},
                     {"Vitesse", speed}},
                    {}};
    kl720::test::RecordingBoxes windowBoxes;
    // Members are initialised in declaration order, so this must stay below the window, boxes and
    // controls it takes, and above `display` and `panel`, which are made from it.
    QtWindowThread thread{window, windowBoxes, controls};
    DisplayQueue& display = thread.display();
    form::FormRunPanel panel{thread};
    std::vector<int> gaugeValues;
};

TEST_F(RunDisplayTest, AWorkersChangesNeverWaitAndAreAppliedOnTheGuiThreadInTheOrderMade) {
    ASSERT_TRUE(endsWithoutTheGuiThread([&] {
        for (int percent = 1; percent <= 100; ++percent) {
            panel.showGauge(Gauge::Transfer, percent);
        }
        panel.setPortSelectorEnabled(false);
        postAddress(QStringLiteral("1FFF0"));
    }));
    // Nothing was applied behind the GUI thread's back.
    EXPECT_TRUE(gaugeValues.empty());
    EXPECT_TRUE(port->isEnabled());
    EXPECT_EQ(textOf(address->text()), "0");

    // One call applies the changes of all 102 panel and address calls. The list must be exactly 1
    // to 100, so a queue that kept only the last percentage would fail here.
    display.apply();
    EXPECT_EQ(gaugeValues, oneTo(100));
    EXPECT_FALSE(port->isEnabled());
    EXPECT_EQ(textOf(address->text()), "1FFF0");
}

TEST_F(RunDisplayTest, AGaugePassesEveryPercentageButIsPaintedWithTheNextFrameOnly) {
    PaintCount gaugePaints(*gauge);
    ASSERT_TRUE(endsWithoutTheGuiThread([&] {
        for (int percent = 1; percent <= 100; ++percent) {
            panel.showGauge(Gauge::Transfer, percent);
        }
    }));
    display.apply();
    EXPECT_EQ(gaugeValues, oneTo(100));
    // The filter would also have counted a direct repaint inside `apply`, so zero means the values
    // were set without drawing.
    EXPECT_EQ(gaugePaints.paints, 0);
    ASSERT_TRUE(waitUntil([&] { return gaugePaints.paints > 0; }, 2000));
    EXPECT_EQ(gauge->value(), 100);
}

TEST_F(RunDisplayTest, EveryStatusIsPaintedBeforeTheNextOneReplacesIt) {
    PaintedTexts statuses(*transferStatus);
    const std::vector<std::string> phases = {" Contrôle de protection ", " Effacement en cours ",
                                             " Ecriture en cours "};
    ASSERT_TRUE(endsWithoutTheGuiThread([&] {
        for (const std::string& phase : phases) {
            panel.showTransferStatus(phase, kLightYellow);
        }
    }));
    display.apply();
    // Three statuses need three paints, unlike the gauge. If two of them shared one paint the
    // count would stop at 2 and the wait would time out.
    ASSERT_TRUE(waitUntil([&] { return statuses.texts.size() == phases.size(); }, 2000));
    EXPECT_EQ(statuses.texts, phases);
    EXPECT_EQ(transferStatus->palette().color(QPalette::Window), toQColor(kLightYellow));
}

TEST_F(RunDisplayTest, ShowNowPutsEveryQueuedChangeOnTheScreenAtOnce) {
    PaintedTexts addresses(*address);
    PaintedTexts statuses(*bootStatus);
    ASSERT_TRUE(endsWithoutTheGuiThread([&] {
        panel.showBootStatus(" Opération terminée ", kGrey);
        postAddress(QStringLiteral("10"));
        postAddress(QStringLiteral("20"));
    }));
    display.showNow();
    // Checked straight after `showNow`, with no wait for a later paint. The assertion also ends
    // the test before back() is called on an empty vector, which is undefined.
    ASSERT_FALSE(addresses.texts.empty());
    // Only the last address is compared, so the test leaves open whether "10" was painted before
    // "20" replaced it.
    EXPECT_EQ(addresses.texts.back(), "20");
    ASSERT_FALSE(statuses.texts.empty());
    EXPECT_EQ(statuses.texts.back(), " Opération terminée ");
}

TEST_F(RunDisplayTest, WhileFramesRunTheChangesArriveUnaskedAndStoppingAppliesTheRest) {
    display.startFrames();
    ASSERT_TRUE(endsWithoutTheGuiThread([&] { postAddress(QStringLiteral("A")); }));
    EXPECT_TRUE(waitUntil([&] { return address->text() == QStringLiteral("A"); }, 2000));

    ASSERT_TRUE(endsWithoutTheGuiThread([&] { postAddress(QStringLiteral("B")); }));
    // Nothing waits between posting "B" and the check, so "B" must be applied by the time this
    // call returns.
    display.stopFrames();
    EXPECT_EQ(textOf(address->text()), "B");
}

// The text `label` showed on the screen when each box came up, box by box.
class ScreenAtEachBox : public MessageBoxes {
  public:
    explicit ScreenAtEachBox(const PaintedTexts& label) : label_(label) {}

    void beep() override { note(); }
    void failure(std::string_view, std::string_view) override { note(); }
    bool question(std::string_view, std::string_view, QuestionIcon) override {
        note();
        return true;
    }
    void plainNotice(std::string_view, std::string_view) override { note(); }
    void standardError(std::string_view) override { note(); }

    std::vector<std::string> seen;

  private:
    // With nothing painted yet an empty string is noted, so each box adds exactly one entry and
    // `seen` stays in step with the cases.
    void note() { seen.push_back(label_.texts.empty() ? std::string() : label_.texts.back()); }

    const PaintedTexts& label_;
};

TEST_F(RunDisplayTest, WhatARunShowedBeforeABoxIsOnTheScreenWhenTheBoxComesUp) {
    PaintedTexts addresses(*address);
    ScreenAtEachBox shown(addresses);
    // `shown` notes the painted text at the moment a box reaches it, so the `showNow` callback has
    // to run before the box is passed on.
    form::GuiThreadBoxes boxes(shown, handedToTheGuiThread, [&] { display.showNow(); });
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"beep", [&] { boxes.beep(); }},
        {"failure", [&] { boxes.failure("Checksum incorrecte", "Défaut de communication"); }},
        {"question",
         [&] { boxes.question("Voulez-vous continuer?", "ATTENTION", QuestionIcon::Error); }},
        {"notice", [&] { boxes.plainNotice("CreateFile failed!", "ERROR"); }},
        {"standard error", [&] { boxes.standardError("Accès au fichier refusé."); }},
    };
    std::vector<std::string> expected;
    // In the first case the worker posts "before the beep" and calls beep() at once, so the first
    // entry of `seen` must be "before the beep", already painted.
    for (const auto& [kind, box] : cases) {
        expected.push_back("before the " + kind);
        const QString text = QString::fromStdString(expected.back());
        auto run = std::async(std::launch::async, [&, text] {
            postAddress(text);
            box();
        });
        // The future is polled with a zero timeout because blocking on it would stall the GUI
        // thread that has to show the box.
        ASSERT_TRUE(waitUntil(
            [&] { return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            5000))
            << kind;
    }
    EXPECT_EQ(shown.seen, expected);
}

TEST_F(RunDisplayTest, ARunHasEndedOnlyOnceEverythingItShowedIsApplied) {
    kl720::test::RecordingBoxes shown;
    form::GuiThreadBoxes boxes(shown, handedToTheGuiThread, [&] { display.showNow(); });
    auto* guard = new RunGuard(window, boxes, display);
    std::string atTheEnd;
    std::vector<int> gaugeAtTheEnd;
    // Both copies are taken inside the callback, so changes applied after it cannot hide a run
    // that ended too early.
    guard->whenRunEnds([&] {
        atTheEnd = textOf(address->text());
        gaugeAtTheEnd = gaugeValues;
    });
    guard->start([&] {
        for (int percent = 1; percent <= 100; ++percent) {
            panel.showGauge(Gauge::Transfer, percent);
            postAddress(QString::number(percent));
        }
    });
    ASSERT_TRUE(waitUntil([&] { return !guard->busy(); }, 5000));
    EXPECT_EQ(atTheEnd, "100");
    EXPECT_EQ(gaugeAtTheEnd, oneTo(100));
}

}  // namespace
}  // namespace kl720::form_qt::test
