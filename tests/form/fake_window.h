#pragma once

#include <unistd.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "doubles/recording_boxes.h"
#include "doubles/temp_folder.h"
#include "form/form_view.h"
#include "form/service_form.h"
#include "form/window_thread.h"
#include "tests/support/scripted_instrument.h"
#include "tests/support/scripted_port.h"

namespace kl720::test {

// A window without a toolkit: what the logic shows, by control name.
class FakeView : public form::FormView {
  public:
    struct Check {
        bool checked = false;
        bool enabled = true;
    };
    struct Selector {
        std::vector<std::string> items;
        std::string text;
        int item = -1;
    };

    void placeWindow() override { ++placements; }
    void showText(std::string_view control, std::string_view text) override {
        texts[std::string(control)] = std::string(text);
    }
    void showCheck(std::string_view control, bool checked, bool enabled) override {
        checks[std::string(control)] = {checked, enabled};
    }
    void fillSelector(std::string_view control, const std::vector<std::string>& items) override {
        selectors[std::string(control)].items = items;
    }
    void showInSelector(std::string_view control, std::string_view text, int item) override {
        Selector& selector = selectors[std::string(control)];
        selector.text = std::string(text);
        selector.item = item;
    }
    std::string selectorText(std::string_view control) const override {
        const auto found = selectors.find(std::string(control));
        return found == selectors.end() ? std::string() : found->second.text;
    }
    std::optional<std::string> chooseFile(const form::FileChoice& choice,
                                          const std::string& currentPath) override {
        dialogs.push_back({choice.filter, choice.defaultExtension, currentPath});
        return fileAnswer;
    }
    void closeWindow() override { ++closes; }

    // The operator's pick: the selector shows the item, then the logic hears of it.
    void pick(form::FormLogic& logic, const std::string& control, const std::string& item) {
        Selector& selector = selectors[control];
        for (std::size_t i = 0; i < selector.items.size(); ++i) {
            if (selector.items[i] == item) {
                selector.item = static_cast<int>(i);
                selector.text = item;
                logic.picked(control, static_cast<int>(i));
                return;
            }
        }
        ADD_FAILURE() << control << " has no item " << item;
    }

    std::map<std::string, std::string> texts;
    std::map<std::string, Check> checks;
    std::map<std::string, Selector> selectors;
    struct Dialog {
        std::string filter;
        std::string extension;
        std::string currentPath;
    };
    std::vector<Dialog> dialogs;
    std::optional<std::string> fileAnswer;
    int placements = 0;
    int closes = 0;
};

// The GUI thread's contract kept on one thread: a run works to its end inside startRun, on the
// fake clock, and what it posts is applied to the view at once and kept in order.
class FakeWindowThread : public form::WindowThread {
  public:
    struct Posted {
        std::string control;
        form::Painting painting;
        form::ControlChange change;
    };

    explicit FakeWindowThread(FakeView& view) : view_(view) {}

    void callAndWait(const std::function<void()>& call) override { call(); }
    void post(std::string_view control, form::Painting painting,
              form::ControlChange change) override {
        if (change.what == form::ControlChange::What::Text ||
            change.what == form::ControlChange::What::Status) {
            view_.showText(control, change.text);
        }
        posted.push_back({std::string(control), painting, std::move(change)});
    }
    void startRun(std::function<void()> run) override {
        if (busy_) {
            return;
        }
        ++runs;
        busy_ = true;
        if (duringRun) {
            duringRun();
        }
        run();
        busy_ = false;
    }
    bool busy() const override { return busy_; }
    void waitForRunEnd() override {}
    MessageBoxes& runBoxes() override { return boxes; }

    // The texts posted to `control`, in order.
    std::vector<std::string> textsOf(const std::string& control) const {
        std::vector<std::string> shown;
        for (const Posted& p : posted) {
            if (p.control == control && (p.change.what == form::ControlChange::What::Text ||
                                         p.change.what == form::ControlChange::What::Status)) {
                shown.push_back(p.change.text);
            }
        }
        return shown;
    }

    RecordingBoxes boxes;
    std::vector<Posted> posted;
    int runs = 0;
    // What the operator does while a run lasts, before its first step.
    std::function<void()> duringRun;

  private:
    FakeView& view_;
    bool busy_ = false;
};

// A working folder of its own, the process's current folder while the test lasts, with the
// generated monitor and application files; the window's port is a scripted instrument's.
class LogicBench {
  public:
    LogicBench() {
        char* before = getcwd(nullptr, 0);
        previous_ = before != nullptr ? before : "/";
        free(before);
        if (chdir(folder.path().c_str()) != 0) {
            ADD_FAILURE() << "cannot enter " << folder.path();
        }
    }
    ~LogicBench() {
        if (chdir(previous_.c_str()) != 0) {
            ADD_FAILURE() << "cannot go back to " << previous_;
        }
    }
    LogicBench(const LogicBench&) = delete;
    LogicBench& operator=(const LogicBench&) = delete;

    // The port the logic makes: a scripted one on the fake clock, played by `instrument`.
    form::PortMaker portMaker() {
        return [this](TickSource&, const std::string&) {
            auto made = std::make_unique<ScriptedPort>(clock);
            port = made.get();
            instrument.emplace(*made);
            return made;
        };
    }

    TempFolder folder;
    FakeTick clock;
    ScriptedPort* port = nullptr;
    std::optional<ScriptedInstrument> instrument;
    FakeView view;
    FakeWindowThread thread{view};

  private:
    std::string previous_;
};

}  // namespace kl720::test
