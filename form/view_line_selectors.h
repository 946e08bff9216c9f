/*
 * Lets line-setup code use the two selectors from a worker or the GUI thread. The public methods
 * only pick the control's name; show and shownText carry the call to the view and wait for it.
 */
#pragma once

#include "form/common_control_names.h"
#include "form/form_view.h"
#include "form/window_thread.h"
#include "line_setup/line_settings.h"

namespace kl720::form {

// The Port and Vitesse selectors of a window, from any thread: each call is carried out on the
// GUI thread.
class ViewLineSelectors : public LineSelectors {
  public:
    ViewLineSelectors(FormView& view, WindowThread& thread) : view_(view), thread_(thread) {}

    void showPort(std::string_view text, int item) override {
        show(common_controls::Port, text, item);
    }
    void showSpeed(std::string_view text, int item) override {
        show(common_controls::Vitesse, text, item);
    }
    std::string portText() const override { return shownText(common_controls::Port); }
    std::string speedText() const override { return shownText(common_controls::Vitesse); }

  private:
    void show(std::string_view control, std::string_view text, int item) {
        thread_.callAndWait([&] { view_.showInSelector(control, text, item); });
    }
    std::string shownText(std::string_view control) const {
        // The lambda fills this local by reference, which works only because callAndWait returns
        // after the call has run; a queued call would write to a dead variable.
        std::string text;
        thread_.callAndWait([&] { text = view_.selectorText(control); });
        return text;
    }

    FormView& view_;
    WindowThread& thread_;
};

}  // namespace kl720::form
