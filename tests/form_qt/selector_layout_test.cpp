#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "tests/form_qt/program_windows.h"
#include "tests/form_qt/window_bench.h"

namespace kl720::form_qt::test {
namespace {

// What the style lays out for a pick-only list showing its current item.
QStyleOptionComboBox currentLook(const QComboBox& selector) {
    QStyleOptionComboBox option;
    option.initFrom(&selector);
    option.editable = selector.isEditable();
    option.frame = selector.hasFrame();
    option.currentText = selector.currentText();
    option.iconSize = selector.iconSize();
    option.subControls = QStyle::SC_All;
    return option;
}

struct WindowSelectors {
    const char* program;
    std::function<std::unique_ptr<QWidget>(MessageBoxes&)> open;
    std::set<std::string> selectors;  // those the window must have, at the least
};

const WindowSelectors kWindows[] = {
    {"flash terminal",
     [](MessageBoxes& boxes) { return std::make_unique<FlashWindow>(boxes); },
     {"Port", "Vitesse", "ComboB_choix_appli"}},
    {"backup tool",
     [](MessageBoxes& boxes) { return std::make_unique<BackupWindow>(boxes); },
     {"Port", "Vitesse"}},
};

// Every item of every selector of both windows, shown as the current one, fits whole in the
// text field the style leaves beside the drop-down arrow, at the form's size.
TEST(SelectorLayoutTest, EveryItemOfEverySelectorFitsItsTextField) {
    for (const WindowSelectors& entry : kWindows) {
        SCOPED_TRACE(entry.program);
        WindowBench bench;
        const std::unique_ptr<QWidget> window = entry.open(bench.boxes);
        std::set<std::string> seen;
        for (QComboBox* selector : window->findChildren<QComboBox*>()) {
            const std::string name = textOf(selector->objectName());
            SCOPED_TRACE(name);
            seen.insert(name);
            ASSERT_GT(selector->count(), 0);
            const QFontMetrics metrics = selector->fontMetrics();
            for (int item = 0; item < selector->count(); ++item) {
                selector->setCurrentIndex(item);
                const QStyleOptionComboBox option = currentLook(*selector);
                const QRect field = selector->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, selector);
                const QRect arrow = selector->style()->subControlRect(
                    QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, selector);
                const int textWidth = metrics.horizontalAdvance(selector->currentText());
                // The label is drawn a pixel inside the field on either side.
                EXPECT_LE(textWidth, field.width() - 2)
                    << '"' << textOf(selector->currentText()) << "\" is " << textWidth
                    << " px wide; the field is " << field.width() << " px in a selector of "
                    << selector->width() << " px, beside an arrow of " << arrow.width() << " px";
                // The field stays inside the selector, and the arrow keeps a place of its own.
                EXPECT_TRUE(selector->rect().contains(field)) << item;
                EXPECT_GE(arrow.width(), 10) << item;
                EXPECT_FALSE(arrow.intersects(field)) << item;
            }
        }
        for (const std::string& name : entry.selectors) {
            EXPECT_EQ(seen.count(name), 1U) << name;
        }
    }
}

}  // namespace
}  // namespace kl720::form_qt::test
