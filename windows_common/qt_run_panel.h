#pragma once

#include <QComboBox>
#include <QProgressBar>

#include "display/run_panel.h"
#include "windows_common/display_queue.h"
#include "windows_common/form_controls.h"

namespace kl720::gui {

// The status labels, gauges and selectors that every run shows. Each call may come from the
// run's worker thread and returns at once: the change goes through the window's display queue.
// Every status is painted before the next one replaces it; a gauge passes through every
// percentage it is given and is painted at its newest with the next frame.
class QtRunPanel : public virtual RunPanel {
  public:
    struct Controls {
        FormLabel* bootStatus;      // Lb_etat_boot
        FormLabel* transferStatus;  // Lb_etat_flash
        QProgressBar* gauge1;
        QProgressBar* gauge2;
        QComboBox* port;
        QComboBox* speed;
    };

    QtRunPanel(Controls controls, DisplayQueue& display) : controls_(controls), display_(display) {}

    void showBootStatus(std::string_view text, Colour background) override;
    void showTransferStatus(std::string_view text, Colour background) override;
    void showGauge(Gauge gauge, int percent) override;
    void setPortSelectorEnabled(bool enabled) override;
    void setSpeedSelectorEnabled(bool enabled) override;

  protected:
    void showStatus(FormLabel& label, std::string_view text, Colour background);
    DisplayQueue& display() { return display_; }

  private:
    Controls controls_;
    DisplayQueue& display_;
};

QString toQString(std::string_view text);

}  // namespace kl720::gui
