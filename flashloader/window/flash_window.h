#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>

#include "display/line_selectors.h"
#include "display/progress_pair.h"
#include "flashloader/flash_run.h"
#include "flashloader/sector_selection.h"
#include "flashloader/window/flash_form.h"
#include "flashloader/window/qt_flash_panel.h"
#include "link/serial_port.h"
#include "link/tick.h"
#include "settings/standard_error.h"
#include "settings/working_files.h"
#include "windows_common/gui_thread_boxes.h"
#include "windows_common/qt_line_selectors.h"
#include "windows_common/run_guard.h"

namespace kl720::windows {

inline constexpr const char* kFlashApplicationTitle = "telechargement";

// Form1, the flash terminal's main window. Creating it runs the start-up in the process's
// current folder; closing it closes the serial port.
class FlashWindow : public QMainWindow {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    explicit FlashWindow(MessageBoxes& boxes);
    ~FlashWindow() override;

    const FlashForm& form() const { return form_; }
    const SerialPort& port() const { return *port_; }
    RunGuard& runGuard() { return *guard_; }
    bool busy() const { return guard_->busy(); }
    const std::string& applicationFile() const { return applicationFile_; }

    // What a run left on the window, one line per display, for the demo's printout.
    QStringList outcome() const;

  protected:
    void closeEvent(QCloseEvent* event) override;  // FormClose
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void FormCreate();
    void startUp(const std::string& folder);
    void connectHandlers();

    void Button1Click();
    void Fichier1Click();
    void Fichier2Click();
    void exit1Click();
    void PortChange(int item);
    void VitesseChange(int item);
    void ComboB_choix_appliChange(int item);
    void Chb_eff_sauv_baseClick(bool checked);
    void Chb_eff_sauv_appliClick(bool checked);
    void Chb_wr_blocClick(int sector, bool checked);

    void showSelection();
    void fillTypeSelector();
    FlashRun flashRun();
    void report(const StandardError& error);

    MessageBoxes& boxes_;
    GuiThreadBoxes runBoxes_;
    SystemTick ticks_;
    FlashForm form_;
    QtFlashPanel panel_;
    ProgressPair progress_;
    QtLineSelectors selectors_;
    std::unique_ptr<SerialPort> port_;
    RunGuard* guard_;

    WorkingFiles files_;
    LineChoices choices_;
    std::uint8_t downloadType_ = 0;
    std::string applicationFile_;
    SectorSelection selection_;
    ProtectionTable protectionTable_{};
};

}  // namespace kl720::windows
