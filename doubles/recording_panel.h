/*
 * Stands in for a window: a status or selector call overwrites the current value, then appends a
 * line to `events`. Derived recorders use the same `log`, so their lines fall among these in call
 * order. Gauges go to `gaugeHistory` instead, so their order relative to the statuses is not kept.
 */
#pragma once

#include <string>
#include <vector>

#include "display/run_panel.h"

namespace kl720::test {

// Keeps what a window would show now, and every change in order as a line of text.
class RecordingPanel : public virtual RunPanel {
  public:
    struct Status {
        std::string text = "Etat inactif";
        Colour colour = kGrey;
    };

    void showBootStatus(std::string_view text, Colour background) override {
        boot = {std::string(text), background};
        // The colour stays out of the line; a change of background alone logs the same text again.
        log("boot", text);
    }
    void showTransferStatus(std::string_view text, Colour background) override {
        transfer = {std::string(text), background};
        log("transfer", text);
    }
    void showGauge(Gauge gauge, int percent) override {
        (gauge == Gauge::Loading ? gauge1 : gauge2) = percent;
        // Repeats are kept: 0, 50, 50 leaves three entries.
        gaugeHistory[gauge == Gauge::Loading ? 0 : 1].push_back(percent);
    }
    void setPortSelectorEnabled(bool enabled) override {
        portEnabled = enabled;
        log("port selector", enabled ? "enabled" : "disabled");
    }
    void setSpeedSelectorEnabled(bool enabled) override {
        speedEnabled = enabled;
        log("speed selector", enabled ? "enabled" : "disabled");
    }

    Status boot;
    Status transfer;
    int gauge1 = 0;
    int gauge2 = 0;
    std::vector<int> gaugeHistory[2];
    bool portEnabled = true;
    bool speedEnabled = true;
    std::vector<std::string> events;

  protected:
    void log(std::string_view what, std::string_view value) {
        events.push_back(std::string(what) + ": " + std::string(value));
    }
};

}  // namespace kl720::test
