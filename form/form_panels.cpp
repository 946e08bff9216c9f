/*
 * Carries what a run shows to the window: each show or enable call becomes a ControlChange posted
 * through WindowThread to a control by name. Changes posted as Painting::Newest may be dropped for
 * a later one, while those posted as Painting::EveryState are all to be painted. The sector
 * selection goes the other way, from the window logic to the run, through atomic flags.
 */
#include "form/form_panels.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "form/backup_control_names.h"
#include "form/common_control_names.h"
#include "form/flash_control_names.h"

namespace kl720::form {

namespace {

// A sector outside the flash is a fault of the run, reported as any failure that ends it.
void checkSector(int sector) {
    // Valid sectors are 0 to kSectorCount - 1; kSectorCount itself is refused.
    if (sector < 0 || sector >= kSectorCount) {
        throw std::out_of_range("no sector " + std::to_string(sector));
    }
}

}  // namespace

void FormRunPanel::showBootStatus(std::string_view text, Colour background) {
    // Each status counts, even a brief one, so none may be merged into the next.
    thread_.post(common_controls::Lb_etat_boot, Painting::EveryState,
                 ControlChange::statusOf(text, background));
}

void FormRunPanel::showTransferStatus(std::string_view text, Colour background) {
    thread_.post(common_controls::Lb_etat_flash, Painting::EveryState,
                 ControlChange::statusOf(text, background));
}

void FormRunPanel::showGauge(Gauge gauge, int percent) {
    // Percentages are held to 0 to 100, so 120 shows as 100 and -5 as 0. Losing a step between two
    // frames does no harm here.
    thread_.post(gauge == Gauge::Loading ? common_controls::Gauge1 : common_controls::Gauge2,
                 Painting::Newest, ControlChange::percentOf(std::clamp(percent, 0, 100)));
}

void FormRunPanel::setPortSelectorEnabled(bool enabled) {
    thread_.post(common_controls::Port, Painting::Newest, ControlChange::enabledOf(enabled));
}

void FormRunPanel::setSpeedSelectorEnabled(bool enabled) {
    thread_.post(common_controls::Vitesse, Painting::Newest, ControlChange::enabledOf(enabled));
}

void FormFlashPanel::showAddress(std::string_view text) {
    thread().post(flash_controls::Lb_adresse_ecrit, Painting::Newest, ControlChange::textOf(text));
}

void FormFlashPanel::showSectorState(int sector, std::string_view text, Colour background) {
    checkSector(sector);
    thread().post(flash_controls::sectorStateName(sector), Painting::EveryState,
                  ControlChange::statusOf(text, background));
}

void FormFlashPanel::showRowColour(int sector, Colour background) {
    // Must come before the name is built: captions are numbered from sector + 3, so sector -1
    // would colour "Label2", the remembered file's label.
    checkSector(sector);
    thread().post(flash_controls::roleCaptionName(sector), Painting::Newest,
                  ControlChange::backgroundOf(background));
}

bool FormFlashPanel::sectorSelected(int sector) {
    // A negative sector becomes a huge index in the cast, so at() throws std::out_of_range for it
    // as for one too large.
    return selected_.at(static_cast<std::size_t>(sector)).load();
}

void FormFlashPanel::keepSelection(int sector, bool selected) {
    selected_.at(static_cast<std::size_t>(sector)).store(selected);
}

void FormTransferPanel::showByteCount(std::string_view text) {
    thread().post(backup_controls::Lb_adresse_ecrit0, Painting::Newest,
                  ControlChange::textOf(text));
}

void FormTransferPanel::showTrace(std::string_view text) {
    thread().post(backup_controls::Edit1, Painting::Newest, ControlChange::textOf(text));
}

}  // namespace kl720::form
