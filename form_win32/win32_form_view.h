#pragma once

#include "form/form_view.h"
#include "form_win32/form_window.h"

namespace kl720::form_win32 {

// What the window logic asks of the form's window, done on its Win32 controls. A selection or
// tick made here sends no notification, so no handler runs for it.
class Win32FormView : public form::FormView {
  public:
    explicit Win32FormView(FormWindow& window) : window_(window) {}

    void placeWindow() override { window_.place(); }
    void showText(std::string_view control, std::string_view text) override {
        window_.controls().showText(control, text);
    }
    void showCheck(std::string_view control, bool checked, bool enabled) override {
        window_.controls().showCheck(control, checked, enabled);
    }
    void fillSelector(std::string_view control, const std::vector<std::string>& items) override {
        window_.controls().fillSelector(control, items);
    }
    void showInSelector(std::string_view control, std::string_view text, int item) override {
        window_.controls().showInSelector(control, text, item);
    }
    std::string selectorText(std::string_view control) const override {
        return window_.controls().selectorText(control);
    }
    std::optional<std::string> chooseFile(const form::FileChoice& choice,
                                          const std::string& currentPath) override;
    void closeWindow() override { window_.close(); }

  private:
    FormWindow& window_;
};

}  // namespace kl720::form_win32
