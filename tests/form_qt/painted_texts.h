#pragma once

#include <QEvent>
#include <QLabel>
#include <QObject>
#include <string>
#include <vector>

namespace kl720::form_qt::test {

// The texts a label showed on the screen, as each paint found it, in order (a text painted
// again in a row counts once).
class PaintedTexts : public QObject {
  public:
    explicit PaintedTexts(QLabel& label) : label_(label) { label.installEventFilter(this); }
    ~PaintedTexts() override { label_.removeEventFilter(this); }

    std::vector<std::string> texts;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &label_ && event->type() == QEvent::Paint) {
            const std::string text = label_.text().toStdString();
            if (texts.empty() || texts.back() != text) {
                texts.push_back(text);
            }
        }
        return false;
    }

  private:
    QLabel& label_;
};

}  // namespace kl720::form_qt::test
