/*
 * Drives the real window through timed runs inside the benchmark's own process. The constructor
 * creates the one QApplication that the windows of all later runs share. Each run writes the
 * settings files, enters the folder, starts a new simulated instrument and then a new window,
 * presses the button and spins an event loop until the run-end callback or the time limit stops
 * it.
 */
#include "benchmarks/flash_window_runs.h"

#include <QApplication>
#include <QEventLoop>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "doubles/counting_boxes.h"
#include "form/flash_control_names.h"
#include "form/form_program.h"
#include "form_qt/form_window.h"

namespace kl720::bench {

namespace {

// When this passes first, the loop quits with the cost still empty, so the run counts as not
// completed.
constexpr int kRunLimitMs = 120000;
// Long enough for the window to come up and paint once before the button is pressed.
constexpr int kSettleMs = 300;

void writeSetting(const std::string& folder, const char* name, const char* value) {
    std::ofstream(folder + "/" + name, std::ios::binary) << value;
}

// A nested event loop rather than a sleep, so that the window's events are still handled during
// the wait.
void letEventsRun(int ms) {
    QEventLoop pause;
    QTimer::singleShot(ms, &pause, &QEventLoop::quit);
    pause.exec();
}

}  // namespace

FlashWindowRuns::FlashWindowRuns(int& argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    application_ = std::make_unique<QApplication>(argc, argv);
}

FlashWindowRuns::~FlashWindowRuns() = default;

std::optional<RunCost> FlashWindowRuns::run(const std::string& folder,
                                            const sim::InstrumentConfig& config) {
    writeSetting(folder, "Port_com.txt", "1");
    writeSetting(folder, "Vits_com.txt", "115200");
    writeSetting(folder, "type_logiciel.txt", "2");  // "Fabrication": every sector
    const auto previousFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder);

    sim::Instrument instrument(config);
    instrument.linkAsPort(folder, 1);
    instrument.start();
    test::CountingBoxes boxes("window box");
    std::optional<RunCost> cost;
    {
        form_qt::QtFormWindow window(boxes, form::flashTerminalProgram());
        window.show();
        letEventsRun(kSettleMs);

        QEventLoop untilRunEnd;
        std::optional<CostMeter> meter;
        window.runGuard().whenRunEnds([&] {
            cost = meter->cost();
            untilRunEnd.quit();
        });
        QTimer::singleShot(kRunLimitMs, &untilRunEnd, &QEventLoop::quit);
        // Started only now, so that window start-up and the settling time stay out of the cost.
        meter.emplace();
        window.widgets().get<QPushButton>(form::flash_controls::Button1)->click();
        untilRunEnd.exec();
    }
    std::filesystem::current_path(previousFolder);
    // A measured cost is dropped too if a box or violation was recorded.
    if (boxes.shown != 0 || !instrument.violations().empty()) {
        for (const std::string& violation : instrument.violations()) {
            std::fprintf(stderr, "violation: %s\n", violation.c_str());
        }
        return std::nullopt;
    }
    return cost;
}

}  // namespace kl720::bench
