#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QToolButton>
#include <optional>

#include "display/colours.h"

namespace kl720::form_qt {

// The form's font at a character height in pixels. Arial and the system font alike: the
// desktop's own sans serif is about a sixth wider than the system font the form was drawn with,
// and would cut the captions of the fixed-size check boxes, so both take the same
// metric-compatible sans serif as Arial.
QFont formFont(int pixels, bool bold);

// The colour of a control's own text.
void setTextColour(QWidget* widget, Colour colour);

// Which edge a label keeps when it sizes itself to a new text.
enum class Anchor { Left, Right, FixedSize };

// A label of the form: sizes itself to its text (unless fixed), keeping its left edge, or its
// right edge for the right-aligned captions.
class FormLabel : public QLabel {
  public:
    // `edge` is the top left corner, or the top right one for Anchor::Right; a fixed-size label
    // takes `fixedSize`.
    FormLabel(QWidget* parent, const char* name, QPoint edge, const QString& text,
              const QFont& font, Colour textColour, Anchor anchor = Anchor::Left,
              QSize fixedSize = {});

    void showText(const QString& text);
    // The label's own background; without it the label shows its parent's.
    void showBackground(Colour colour);
    void showTransparent();

  private:
    Anchor anchor_;
    QPoint edge_;
};

QProgressBar* addGauge(QWidget* parent, const char* name, QRect place);
QCheckBox* addCheckBox(QWidget* parent, const char* name, QRect place, const QString& text,
                       const QFont& font, Colour textColour);
// A pick-only list: the operator picks an item, nobody types.
QComboBox* addSelector(QWidget* parent, const char* name, QRect place, const QStringList& items,
                       const QFont& font);
// The port or speed selector of the top band: a pick-only list whose items stay legible in
// the form's narrow 65 px.
QComboBox* addLineSelector(QWidget* parent, const char* name, QRect place, const QStringList& items,
                           const QFont& font);
QPushButton* addButton(QWidget* parent, const char* name, QRect place, const QString& text,
                       const QFont& font);
// A picture button without action; it never takes the focus.
QToolButton* addPictureButton(QWidget* parent, const char* name, QRect place,
                              const QPixmap& picture);
QLabel* addPicture(QWidget* parent, const char* name, QRect place, const QPixmap& picture);
// A group box without caption: an etched frame, its inside the window's own background.
QGroupBox* addGroupBox(QWidget* parent, const char* name, QRect place, const QFont& font);
// A raised panel without caption.
QFrame* addPanel(QWidget* parent, const char* name, QRect place);

// A rectangle with an outline and an optional fill, like the legend's squares.
class ShapeWidget : public QWidget {
  public:
    ShapeWidget(QWidget* parent, const char* name, QRect place, Colour outline,
                std::optional<Colour> fill);
    QColor outline() const;
    std::optional<QColor> fill() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Colour outline_;
    std::optional<Colour> fill_;
};

}  // namespace kl720::form_qt
