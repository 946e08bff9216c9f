/*
 * Checks the pieces the Qt windows share for talking to the operator: the message boxes, and the
 * wrapper that lets a worker thread ask a question through the GUI thread. A message box blocks
 * its caller in an event loop of its own, so answerNextBox sets a timer beforehand that notes the
 * box's looks and then answers it. The worker test is the other way round: the test thread keeps
 * the event loop turning while the worker waits.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <future>

#include "doubles/recording_boxes.h"
#include "form/gui_thread_boxes.h"
#include "form_qt/display_queue.h"
#include "form_qt/file_dialog.h"
#include "form_qt/on_gui_thread.h"
#include "form_qt/qt_message_boxes.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

// What a box looked like when it came up, and the button pressed to answer it.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    bool modal = false;
    // Sounds made by the time the box was up; -1 means no box was seen, which differs from a box
    // without a sound.
    int soundsBefore = -1;
};

// Answers the next message box with `answer` (a standard button, or Escape when NoButton).
void answerNextBox(SeenBox& seen, QMessageBox::StandardButton answer, const int& sounds) {
    // Must be called before the box opens, and seen and sounds must outlive the answer, since the
    // timer holds them by reference. That is also how it reads the count at the moment the box is
    // up.
    auto* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, answer, &sounds] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // No modal widget yet, or one that is not a message box: the timer looks again 5 ms later.
        if (box == nullptr) {
            return;
        }
        // Stopped before the answer so that it deals with one box only; deleteLater because the
        // timer is still inside its own signal here.
        poll->stop();
        poll->deleteLater();
        // Copied before the answer, which closes the box.
        seen = {box->icon(),    box->windowTitle(),
                box->text(),    box->standardButtons(),
                box->isModal(), sounds};
        if (answer == QMessageBox::NoButton) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            // The box must have the button asked for: button() returns null for one it lacks.
            box->button(answer)->click();
        }
    });
    poll->start(5);
}

class OperatorBoxesTest : public ::testing::Test {
  protected:
    int sounds = 0;
    // Counts the beeps in place of sounding them; sounds is declared first because the callback
    // uses it.
    QtMessageBoxes boxes{QStringLiteral("telechargement"), [this] { ++sounds; }};
    SeenBox seen;
};

TEST_F(OperatorBoxesTest, FailureBeepsThenShowsTheErrorIconWithOk) {
    answerNextBox(seen, QMessageBox::Ok, sounds);
    boxes.failure("Checksum incorrecte", "Défaut de communication");
    EXPECT_EQ(seen.soundsBefore, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(textOf(seen.caption), "Défaut de communication");
    EXPECT_EQ(textOf(seen.text), "Checksum incorrecte");
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_TRUE(seen.modal);
}

TEST_F(OperatorBoxesTest, QuestionsAnswerOkCancelOrClose) {
    struct Case {
        QuestionIcon icon;
        QMessageBox::Icon shown;
        QMessageBox::StandardButton answer;
        bool result;
    };
    const Case cases[] = {
        {QuestionIcon::Error, QMessageBox::Critical, QMessageBox::Ok, true},
        {QuestionIcon::Error, QMessageBox::Critical, QMessageBox::Cancel, false},
        {QuestionIcon::None, QMessageBox::NoIcon, QMessageBox::NoButton, false},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the count starts again for each; exactly one beep must
        // come before each question. The third case answers with Escape, which counts as Cancel.
        sounds = 0;
        answerNextBox(seen, c.answer, sounds);
        EXPECT_EQ(boxes.question("Voulez-vous le remplacer?",
                                 "Fichier de sauvegarde déjà existant!", c.icon),
                  c.result);
        EXPECT_EQ(seen.soundsBefore, 1);
        EXPECT_EQ(seen.icon, c.shown);
        EXPECT_EQ(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(textOf(seen.text), "Voulez-vous le remplacer?");
    }
}

TEST_F(OperatorBoxesTest, PortOpenFailureComesWithoutBeepOrIcon) {
    answerNextBox(seen, QMessageBox::Ok, sounds);
    boxes.plainNotice("CreateFile failed!", "ERROR");
    EXPECT_EQ(seen.soundsBefore, 0);
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(textOf(seen.caption), "ERROR");
    EXPECT_EQ(textOf(seen.text), "CreateFile failed!");
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

TEST_F(OperatorBoxesTest, StandardErrorIsCaptionedWithTheApplicationTitle) {
    answerNextBox(seen, QMessageBox::Ok, sounds);
    boxes.standardError("Accès au fichier refusé.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(textOf(seen.caption), "telechargement");
    EXPECT_EQ(textOf(seen.text), "Accès au fichier refusé.");
}

// Records on which thread each box came up.
class ThreadNotingBoxes : public kl720::test::RecordingBoxes {
  public:
    bool question(std::string_view text, std::string_view caption, QuestionIcon icon) override {
        // The application object lives on the GUI thread, so its thread is the one to compare
        // with.
        onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        return RecordingBoxes::question(text, caption, icon);
    }
    bool onGuiThread = false;
};

TEST(GuiThreadBoxes, AWorkersQuestionIsAskedOnTheGuiThreadAndItsAnswerReturned) {
    ThreadNotingBoxes shown;
    shown.answers = {false};
    DisplayQueue display;
    form::GuiThreadBoxes boxes(shown, handedToTheGuiThread, [&] { display.showNow(); });
    // launch::async forces a thread of its own; a deferred call would run inside get(), on the GUI
    // thread, and prove nothing.
    auto answer = std::async(std::launch::async, [&] {
        return boxes.question("Voulez-vous continuer?", "ATTENTION: Flash protégée!",
                              QuestionIcon::Error);
    });
    // The worker waits until the GUI thread's event loop has shown the question.
    ASSERT_TRUE(waitUntil(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        5000));
    EXPECT_FALSE(answer.get());
    EXPECT_TRUE(shown.onGuiThread);
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].caption, "ATTENTION: Flash protégée!");
}

}  // namespace
}  // namespace kl720::form_qt::test
