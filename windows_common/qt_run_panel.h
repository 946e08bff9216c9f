#pragma once

#include <QComboBox>
#include <QProgressBar>

#include "display/run_panel.h"
#include "windows_common/form_controls.h"

namespace kl720::gui {

// The status labels, gauges and selectors that every run shows. Each call may come from the
// run's worker thread; it is carried out on the GUI thread and the control is repainted before
// the call returns.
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

    explicit QtRunPanel(Controls controls) : controls_(controls) {}

    void showBootStatus(std::string_view text, Colour background) override;
    void showTransferStatus(std::string_view text, Colour background) override;
    void showGauge(Gauge gauge, int percent) override;
    void setPortSelectorEnabled(bool enabled) override;
    void setSpeedSelectorEnabled(bool enabled) override;

  protected:
    static void showStatus(FormLabel& label, std::string_view text, Colour background);

  private:
    Controls controls_;
};

QString toQString(std::string_view text);

}  // namespace kl720::gui
