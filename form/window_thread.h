#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "display/colours.h"
#include "display/message_boxes.h"

namespace kl720::form {

// How the states a control goes through reach the screen.
enum class Painting {
    // The control is painted with the window's next paint, in its newest state then: a state
    // that a newer one replaced before that paint is applied but never painted.
    Newest,
    // Each state is painted before the next one replaces it: the phases of a run, which the
    // operator follows one after the other.
    EveryState,
};

// One change that a run makes to one control.
struct ControlChange {
    enum class What {
        Text,        // a label's or the hidden field's text
        Status,      // a label's text and background
        Background,  // a label's background alone
        Percent,     // a gauge, 0 to 100
        Enabled,     // a selector taking input or not
    };
    What what = What::Text;
    std::string text;
    Colour background = kGrey;
    int value = 0;  // the percentage, or 1 for enabled

    static ControlChange textOf(std::string_view text) {
        return {What::Text, std::string(text), kGrey, 0};
    }
    static ControlChange statusOf(std::string_view text, Colour background) {
        return {What::Status, std::string(text), background, 0};
    }
    static ControlChange backgroundOf(Colour background) {
        return {What::Background, {}, background, 0};
    }
    static ControlChange percentOf(int percent) { return {What::Percent, {}, kGrey, percent}; }
    static ControlChange enabledOf(bool enabled) {
        return {What::Enabled, {}, kGrey, enabled ? 1 : 0};
    }
};

// The seam between the window logic and a toolkit's GUI thread: what each toolkit promises the
// logic about it. A run works on a worker thread so that the window goes on painting; what the
// run shows goes through `post` and never waits, what it asks goes through `callAndWait` and
// `runBoxes` and waits for the GUI thread.
class WindowThread {
  public:
    virtual ~WindowThread() = default;

    // From any thread: `call` runs on the GUI thread, and this returns once it has run. On the
    // GUI thread it runs at once.
    virtual void callAndWait(const std::function<void()>& call) = 0;

    // From any thread: queues `change` of the control named `control` and returns at once. The
    // GUI thread applies the changes in the order they were posted, at the screen's pace.
    virtual void post(std::string_view control, Painting painting, ControlChange change) = 0;

    // GUI thread: starts `run` on a worker thread. While it lasts, the window drops every
    // click, key and close request meant for it; its boxes still take their input. A file or
    // number failure that escapes `run` is reported through `runBoxes`. Does nothing while a run
    // lasts.
    virtual void startRun(std::function<void()> run) = 0;
    virtual bool busy() const = 0;
    // GUI thread: serves the run's calls and boxes until it has ended, everything it showed
    // applied; a window calls this before the state its runs work on goes away.
    virtual void waitForRunEnd() = 0;

    // The boxes that a run's worker may call: each is shown on the GUI thread, modal to the
    // window, once everything the run showed before it is on the screen, and the run waits for
    // the answer.
    virtual MessageBoxes& runBoxes() = 0;
};

}  // namespace kl720::form
