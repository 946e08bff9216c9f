/*
 * Shows the operator's message boxes through one helper, which blocks in a nested event loop until
 * the box is answered. Failures and questions sound the alert first, while notices and standard
 * errors open without it. Each box takes the parent window as set at the time of the call.
 */
#include "form_qt/qt_message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include "form_qt/text_conversion.h"

namespace kl720::form_qt {

namespace {

int showBox(QWidget* parent, QMessageBox::Icon icon, std::string_view caption,
            std::string_view text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, qtText(caption), qtText(text), buttons, parent);
    // Otherwise Qt guesses the format, and a text that looks like markup would be rendered as
    // HTML.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    if (buttons & QMessageBox::Cancel) {
        // Enter confirms. A box with Ok alone needs neither setting, as Qt lets a single button
        // answer Escape too.
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
    }
    return box.exec();
}

}  // namespace

QtMessageBoxes::QtMessageBoxes(QString applicationTitle, std::function<void()> sound)
    : applicationTitle_(std::move(applicationTitle)), sound_(std::move(sound)) {
    // Calling an empty std::function throws, so the desktop's beep stands in.
    if (!sound_) {
        sound_ = [] { QApplication::beep(); };
    }
}

void QtMessageBoxes::beep() {
    sound_();
}

void QtMessageBoxes::failure(std::string_view text, std::string_view caption) {
    sound_();
    showBox(parent_, QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

bool QtMessageBoxes::question(std::string_view text, std::string_view caption, QuestionIcon icon) {
    sound_();
    const auto shownIcon =
        icon == QuestionIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
    // Closing the box answers as Cancel does.
    return showBox(parent_, shownIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

void QtMessageBoxes::plainNotice(std::string_view text, std::string_view caption) {
    showBox(parent_, QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
}

void QtMessageBoxes::standardError(std::string_view text) {
    showBox(parent_, QMessageBox::Critical, applicationTitle_.toStdString(), text, QMessageBox::Ok);
}

}  // namespace kl720::form_qt
