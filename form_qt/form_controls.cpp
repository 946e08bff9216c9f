#include "form_qt/form_controls.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

#include "form_qt/qt_colours.h"

namespace kl720::form_qt {

QFont formFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The grey Windows draws a disabled control's text in (GrayText): a box that the download type
// locks must look locked, whatever colour the form gives its caption.
const QColor kDisabledText(128, 128, 128);

void setTextColour(QWidget* widget, Colour colour) {
    QPalette palette = widget->palette();
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, toQColor(colour));
        palette.setColor(QPalette::Inactive, role, toQColor(colour));
        palette.setColor(QPalette::Disabled, role, kDisabledText);
    }
    widget->setPalette(palette);
}

FormLabel::FormLabel(QWidget* parent, const char* name, QPoint edge, const QString& text,
                     const QFont& font, Colour textColour, Anchor anchor, QSize fixedSize)
    : QLabel(parent), anchor_(anchor), edge_(edge) {
    setObjectName(QString::fromLatin1(name));
    setTextFormat(Qt::PlainText);
    setFont(font);
    setTextColour(this, textColour);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
    setIndent(0);
    if (anchor == Anchor::Right) {
        setAlignment(Qt::AlignRight | Qt::AlignTop);
    } else {
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    if (anchor == Anchor::FixedSize) {
        setGeometry(QRect(edge, fixedSize));
    }
    showText(text);
}

void FormLabel::showText(const QString& text) {
    setText(text);
    if (anchor_ == Anchor::FixedSize) {
        return;
    }
    resize(sizeHint());
    move(anchor_ == Anchor::Right ? QPoint(edge_.x() - width(), edge_.y()) : edge_);
}

void FormLabel::showBackground(Colour colour) {
    QPalette own = palette();
    own.setColor(QPalette::Window, toQColor(colour));
    setPalette(own);
    setAutoFillBackground(true);
}

void FormLabel::showTransparent() {
    setAutoFillBackground(false);
}

QProgressBar* addGauge(QWidget* parent, const char* name, QRect place) {
    auto* gauge = new QProgressBar(parent);
    gauge->setObjectName(QString::fromLatin1(name));
    gauge->setGeometry(place);
    gauge->setRange(0, 100);
    gauge->setValue(0);
    gauge->setTextVisible(true);
    gauge->setFormat(QStringLiteral("%p%"));
    gauge->setAlignment(Qt::AlignCenter);
    gauge->setFont(formFont(13, true));
    gauge->setFocusPolicy(Qt::NoFocus);
    // A single black border, white background, the bar in light yellow, the percentage in the
    // middle in black whatever the bar covers.
    gauge->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid black; background-color: #FFFFFF; color: #000000;"
        " text-align: center; }"
        "QProgressBar::chunk { background-color: #FFFF80; }"));
    return gauge;
}

QCheckBox* addCheckBox(QWidget* parent, const char* name, QRect place, const QString& text,
                       const QFont& font, Colour textColour) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    box->setFont(font);
    setTextColour(box, textColour);
    box->setFocusPolicy(Qt::StrongFocus);
    return box;
}

QComboBox* addSelector(QWidget* parent, const char* name, QRect place, const QStringList& items,
                       const QFont& font) {
    auto* selector = new QComboBox(parent);
    selector->setObjectName(QString::fromLatin1(name));
    selector->setEditable(false);
    selector->addItems(items);
    selector->setCurrentIndex(-1);
    selector->setGeometry(place);
    selector->setFont(font);
    setTextColour(selector, kBlack);
    selector->setFocusPolicy(Qt::StrongFocus);
    return selector;
}

namespace {

// The desktop style keeps a 19 px drop-down arrow and indents the text past the frame, which
// leaves 38 px of the 65 px port and speed selectors for their text and cuts the last digit of
// "115200". These two selectors take a narrower arrow and a text field that starts just inside
// the frame; everything else is the desktop style's.
class LineSelectorStyle : public QProxyStyle {
  public:
    explicit LineSelectorStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        const QRect base = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_ComboBox) {
            return base;
        }
        const QRect whole = option->rect;
        QRect own;
        if (part == SC_ComboBoxArrow) {
            own = QRect(whole.right() + 1 - kArrowWidth, base.top(), kArrowWidth, base.height());
        } else if (part == SC_ComboBoxEditField) {
            own = QRect(whole.left() + kFieldInset, base.top(),
                        whole.width() - kFieldInset - kArrowWidth - kArrowGap, base.height());
        } else {
            return base;
        }
        return visualRect(option->direction, whole, own);
    }

  private:
    static constexpr int kArrowWidth = 15;
    // The frame's 2 px and one more, then a pixel between the field and the arrow.
    static constexpr int kFieldInset = 3;
    static constexpr int kArrowGap = 1;
};

// One style for all line selectors, on the application's own; it lives as long as the
// application.
QStyle* lineSelectorStyle() {
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new LineSelectorStyle(QApplication::style()->name());
        style->setParent(QCoreApplication::instance());
    }
    return style.data();
}

}  // namespace

QComboBox* addLineSelector(QWidget* parent, const char* name, QRect place, const QStringList& items,
                           const QFont& font) {
    QComboBox* selector = addSelector(parent, name, place, items, font);
    selector->setStyle(lineSelectorStyle());
    return selector;
}

QPushButton* addButton(QWidget* parent, const char* name, QRect place, const QString& text,
                       const QFont& font) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setFont(font);
    setTextColour(button, kBlack);
    button->setFocusPolicy(Qt::StrongFocus);
    // Enter on a focused button presses it.
    button->setAutoDefault(true);
    return button;
}

QToolButton* addPictureButton(QWidget* parent, const char* name, QRect place,
                              const QPixmap& picture) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* addPicture(QWidget* parent, const char* name, QRect place, const QPixmap& picture) {
    auto* image = new QLabel(parent);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(place);
    image->setPixmap(picture);
    return image;
}

namespace {

// The desktop style shades the inside of a group box, which would set the rows' button-face
// colour apart from their surroundings.
class EtchedGroupBox : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        qDrawShadeRect(&painter, rect(), palette(), true, 1);
    }
};

}  // namespace

QGroupBox* addGroupBox(QWidget* parent, const char* name, QRect place, const QFont& font) {
    auto* group = new EtchedGroupBox(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(place);
    group->setFont(font);
    return group;
}

QFrame* addPanel(QWidget* parent, const char* name, QRect place) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(place);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

ShapeWidget::ShapeWidget(QWidget* parent, const char* name, QRect place, Colour outline,
                         std::optional<Colour> fill)
    : QWidget(parent), outline_(outline), fill_(fill) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(place);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor ShapeWidget::outline() const {
    return toQColor(outline_);
}

std::optional<QColor> ShapeWidget::fill() const {
    if (!fill_) {
        return std::nullopt;
    }
    return toQColor(*fill_);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(outline(), 1));
    painter.setBrush(fill_ ? QBrush(toQColor(*fill_)) : QBrush(Qt::NoBrush));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace kl720::form_qt
