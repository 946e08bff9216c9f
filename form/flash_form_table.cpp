/*
 * Describes the flash terminal's window as data: its caption, menu, controls with their places,
 * and focus order. makeFlashFormTable() passes one FormTable through helpers that each append the
 * controls of one area. Children name their parent and give places relative to it, and a panel or
 * group box is added before what stands in it. Sector rows take their names from the same
 * functions that the window logic and the run's panel use, so an event or a posted change finds
 * its control.
 */
#include "form/flash_form_table.h"

#include "flashloader/download_types.h"
#include "flashloader/sector_map.h"
#include "form/control_makers.h"
#include "form/flash_control_names.h"

namespace kl720::form {

namespace {

using namespace flash_controls;

constexpr Font kTitle{Face::Arial, 16, true};
constexpr Font kList{Face::Arial, 13, false};
constexpr Font kHeading{Face::Arial, 13, true};
constexpr Font kSmall{Face::Arial, 11, false};

// The status labels, gauges and address label added here are the ones a run posts to by name;
// their texts are what shows before the first run.
void addRunDisplay(FormTable& table) {
    auto& c = table.controls;
    c.push_back(statusTitle(Lb_Titre_boot, {35, 86}, "Bootstrap:", kTitle));
    c.push_back(status(Lb_etat_boot, {214, 86}, kTitle));
    c.push_back(gauge(Gauge1, {35, 110, 225, 25}));
    c.push_back(label(Label1, "", {35, 138}, "Fichier bootstrap", kSmall, kBlack));
    c.push_back(statusTitle(Lb_Titre_flash, {35, 158}, "Opération sur la flash:", kTitle));
    c.push_back(status(Lb_etat_flash, {214, 158}, kTitle));
    c.push_back(gauge(Gauge2, {35, 182, 225, 25}));
    c.push_back(label(Lb_adresse_ecrit, "", {283, 186}, "adresse", kHeading, kBlack));
    c.push_back(label(Label2, "", {35, 210}, "Fichier application", kList, kBlack));
}

void addLegendRow(FormTable& table, const char* shapeName, const char* labelName, int top,
                  Colour fill, Colour outline, const char* caption) {
    // The square is 17 wide from 80, so it ends at 97 and the caption at 110 leaves a gap of 13.
    table.controls.push_back(shape(shapeName, Panel2, {80, top, 17, 17}, outline, fill));
    table.controls.push_back(label(labelName, Panel2, {110, top}, caption, kSmall, kBlack));
}

void addChoicePanel(FormTable& table) {
    auto& c = table.controls;
    c.push_back(panel(Panel2, "", {16, 248, 361, 329}));
    c.push_back(label(Lb_type_appli, Panel2, {86, 21}, "Type de téléchargement:", kTitle, kNavy));
    // The list starts empty because fillTypeSelector() fills it from the terminal's profile at
    // start-up.
    c.push_back(selector(ComboB_choix_appli, Panel2, {108, 53, 145, 24}, {}, "", kList));
    c.push_back(
        label(Lb_choix_eff_sauv, Panel2, {67, 110}, "Effacement des sauvegardes:", kTitle, kNavy));
    const Font boxFont{Face::System, 13, true};
    c.push_back(
        checkBox(Chb_eff_sauv_base, Panel2, {108, 147, 109, 17}, "Descripteurs", boxFont, kNavy));
    c.push_back(checkBox(Chb_eff_sauv_appli, Panel2, {108, 176, 149, 17}, "Application ou DSD",
                         boxFont, kNavy));
    // The frame runs from 216 to 297 and so encloses the three rows below, which start at 224 and
    // end at 272 + 17 = 289. Moving a row means checking this height.
    c.push_back(shape(Shape4, Panel2, {65, 216, 230, 81}, kBlack, std::nullopt));
    addLegendRow(table, Shape1, Label41, 224, kLightBlue, kDarkBlue,
                 "Bloc logiciel non sélectionné");
    addLegendRow(table, Shape2, Label42, 248, kLightRed, kRed,
                 "Bloc logiciel sélectionné et transmis");
    addLegendRow(table, Shape3, Label43, 272, kButtonFace, kBlack, "Hors logiciel");
}

void addSectorTable(FormTable& table) {
    auto& c = table.controls;
    Control group = groupBox(Group_Flash, "", {408, 80, 394, 497}, kTitle);
    group.textColour = kNavy;
    c.push_back(group);
    c.push_back(label(Lb_Chb_bloc, Group_Flash, {109, 16}, "Efface-écrit.", kHeading, kNavy));
    c.push_back(label(Lb_titre_bloc, Group_Flash, {280, 16}, "Etat des blocs:", kHeading, kNavy));
    for (int n = 0; n < kSectorCount; ++n) {
        const Sector& sector = kSectors[static_cast<std::size_t>(n)];
        // Rows are 24 apart: sector 0 stands at 40, sector 2 at 88. The captions, box and state of
        // a row share this top.
        const int top = 40 + 24 * n;
        // With Anchor::Right, 125 is the right edge of the caption, not its left: captions of
        // different lengths end in line, 14 before the box at 139.
        Control role = label(roleCaptionName(n), Group_Flash, {125, top},
                             std::string(sector.roleCaption), kSmall, kBlack);
        role.align = Align::Right;
        if (n == 2) {
            // "disponible" keeps the fixed size it has in the form.
            role.anchor = Anchor::FixedSize;
            // A place counts from the left, so the width is taken off first: 125 - 92 = 33, and
            // the right edge is still 125, in line with the other rows.
            role.place = {125 - 92, top, 92, 14};
        } else {
            role.anchor = Anchor::Right;
        }
        c.push_back(role);
        c.push_back(
            checkBox(sectorBoxName(n), Group_Flash, {139, top, 17, 17}, "", kHeading, kBlack));
        c.push_back(label(sectorAddressName(n), Group_Flash, {165, top},
                          std::string(sector.addressCaption), kHeading, kNavy));
        Control state =
            label(sectorStateName(n), Group_Flash, {294, top}, "non défini", kHeading, kTeal);
        state.align = Align::Centre;
        c.push_back(state);
    }
}

void addTopBand(FormTable& table) {
    auto& c = table.controls;
    c.push_back(pictureButton(SpeedButton1, "", {0, 2, 73, 71}));
    c.push_back(panel(Panel1, "", {80, 0, 721, 72}));
    c.push_back(lineSelector(Vitesse, {128, 36, 65, 24}, kSpeedItemTexts, "Vitesse", kList));
    c.push_back(lineSelector(Port, {128, 8, 65, 24}, kPortItemTexts, "Port", kList));
    c.push_back(banner(Image1, Panel1, {208, 8, 505, 57}));
    // The button has no parent, so its place counts from the form's corner although it lies over
    // Panel1: 94 is 14 right of the panel's edge at 80.
    Control transfer = button(Button1, "", {94, 8, 100, 25}, "Transfert Flash", kList);
    transfer.defaultButton = true;
    c.push_back(transfer);
}

FormTable makeFlashFormTable() {
    FormTable table;
    table.caption = "Terminal de programmation KL720 version 2.0 (-> Windows XP)";
    table.bannerText = "Terminal de programmation";
    table.windowFont = {Face::System, 13, true};
    table.menuTitle = "Fichiers";
    // These names are what clicked() compares with; an entry added here does nothing until
    // clicked() handles its name.
    table.menu = {{Fichier1, "transfert"}, {Fichier2, "sélection"}, {exit1, "sortie"}};
    addRunDisplay(table);
    addChoicePanel(table);
    addSectorTable(table);
    addTopBand(table);
    // The focus order is a list of its own, apart from the order of the controls: the transfer
    // button, the sector boxes by number, then the selectors and erase boxes. A new control that
    // should take the focus must be named here too.
    table.focusOrder.push_back(Button1);
    for (int n = 0; n < kSectorCount; ++n) {
        table.focusOrder.push_back(sectorBoxName(n));
    }
    for (const char* name :
         {Vitesse, Port, ComboB_choix_appli, Chb_eff_sauv_base, Chb_eff_sauv_appli}) {
        table.focusOrder.emplace_back(name);
    }
    return table;
}

}  // namespace

const FormTable& flashFormTable() {
    // Built once, at the first call, even if several threads make it together; the reference stays
    // valid until the program's static objects are destroyed.
    static const FormTable table = makeFlashFormTable();
    return table;
}

}  // namespace kl720::form
