#pragma once

#include <cstdint>
#include <string>

#include "display/progress_pair.h"
#include "flashloader/flash_run.h"
#include "flashloader/sector_selection.h"
#include "flashloader/window/flash_form.h"
#include "flashloader/window/qt_flash_panel.h"
#include "windows_common/service_window.h"

namespace kl720::gui {

// Form1, the flash terminal's main window. Creating it runs the start-up in the process's
// current folder; closing it closes the serial port.
class FlashWindow : public ServiceWindow {
  public:
    // `boxes` shows what the operator must see or answer; it is called on the GUI thread only.
    explicit FlashWindow(MessageBoxes& boxes);
    ~FlashWindow() override;

    const FlashForm& form() const { return form_; }
    const std::string& applicationFile() const { return rememberedFile(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void startUpProgram() override;

  private:
    void connectHandlers();

    // The form's handlers.
    void FormCreate();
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

    // What they do.
    void transferFromButton();
    void transferFromMenu();
    void chooseApplicationFile();
    void changeDownloadType(int item);
    void chooseDescriptorErase(bool checked);
    void chooseApplicationErase(bool checked);

    void showSelection();
    void fillTypeSelector();
    FlashRun flashRun(MessageBoxes& boxes);

    FlashForm form_;
    QtFlashPanel panel_;
    ProgressPair progress_;

    std::uint8_t downloadType_ = 0;
    SectorSelection selection_;
    ProtectionTable protectionTable_{};
};

}  // namespace kl720::gui
