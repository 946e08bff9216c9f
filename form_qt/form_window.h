#pragma once

#include <QMainWindow>
#include <QSize>
#include <memory>

#include "display/message_boxes.h"
#include "form/form_logic.h"
#include "form/form_program.h"
#include "form/form_table.h"
#include "form/form_view.h"
#include "form_qt/form_builder.h"
#include "form_qt/qt_window_thread.h"

namespace kl720::form_qt {

// A form program's main window in Qt: the widgets of its table, the view its logic works on, and
// the operator's clicks, picks and ticks handed to that logic. Creating it runs the logic's
// FormCreate in the process's current folder; closing it runs FormClose.
class QtFormWindow : public QMainWindow, public form::FormView {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    QtFormWindow(MessageBoxes& boxes, const form::FormProgram& program);

    form::FormLogic& logic() { return *logic_; }
    const form::FormLogic& logic() const { return *logic_; }
    const QtForm& widgets() const { return widgets_; }
    QtWindowThread& windowThread() { return thread_; }
    RunGuard& runGuard() { return thread_.runGuard(); }
    bool busy() const { return thread_.busy(); }

    void placeWindow() override;
    void showText(std::string_view control, std::string_view text) override;
    void showCheck(std::string_view control, bool checked, bool enabled) override;
    void fillSelector(std::string_view control, const std::vector<std::string>& items) override;
    void showInSelector(std::string_view control, std::string_view text, int item) override;
    std::string selectorText(std::string_view control) const override;
    std::optional<std::string> chooseFile(const form::FileChoice& choice,
                                          const std::string& currentPath) override;
    void closeWindow() override { close(); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void connectEvents();

    const form::FormTable& table_;
    QSize outerSize_;
    QtForm widgets_;
    QtWindowThread thread_;
    // Made last and gone first: it waits for its run's end before the thread and widgets go.
    std::unique_ptr<form::FormLogic> logic_;
};

}  // namespace kl720::form_qt
