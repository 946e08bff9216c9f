/*
 * Describes the backup tool's window as data: a FormTable with the controls, their places, texts
 * and fonts, the menu and the focus order. makeBackupFormTable fills it region by region, and
 * backupFormTable builds it once and hands the same table to every caller. The control names are
 * the constants that BackupFormLogic compares, which is what ties a button or menu entry to its
 * handler.
 */
#include "form/backup_form_table.h"

#include "form/backup_control_names.h"
#include "form/control_makers.h"

namespace kl720::form {

namespace {

using namespace backup_controls;

constexpr Font kTitle{Face::Arial, 16, true};
constexpr Font kText{Face::Arial, 13, false};
constexpr Font kBand{Face::System, 13, true};

struct GuideLine {
    int top;
    const char* text;
    Rect fixedPlace;  // empty: sized to its text
};

// The operating guide, with the blanks that push a word onto the next line of lines 4 and 5.
const GuideLine kGuide[kGuideLines] = {
    {130, "1 - Sélection du fichier de sauvegarde: commande \"Fichiers - sélection\".", {}},
    {160, "2 - Sélection du port de communication utilisé pour le PC.", {}},
    {190, "3 - Mettre hors tension le KL720.", {}},
    {220,
     "4 - Brancher le cordon de liaison entre le port COM du PC et la prise         imprimante "
     "du KL720.",
     {376, 220, 410, 32}},
    {258,
     "5 - Mettre sous tension le KL720 sans protection métrologique       (vis de plombage de la "
     "face arrière dévissée complètement).",
     {376, 258, 369, 31}},
    {297, "6 - Bouton \"KL720 --> PC\": sauvegarde ou \"PC --> KL720\": restitution.", {}},
    {327, "7 - Enlever le cordon de liaison PC-KL720..", {}},
    {357, "8 - Mettre hors, puis sous tension le KL720 pour travailler.", {}},
};

// The left column at x 35 holds three groups, which are not pushed from top to bottom: the backup
// file at y 114 and 140, the initialisation at 209 to 261 and the transfer at 304 and 328.
void addRunDisplay(FormTable& table) {
    auto& c = table.controls;
    c.push_back(statusTitle(Lb_Titre_boot, {35, 209}, "Initialisation KL720:", kTitle));
    c.push_back(status(Lb_etat_boot, {191, 209}, kTitle));
    c.push_back(statusTitle(Lb_Titre_flash, {35, 304}, "Transfert données:", kTitle));
    c.push_back(status(Lb_etat_flash, {191, 304}, kTitle));
    c.push_back(gauge(Gauge2, {35, 328, 225, 25}));
    c.push_back(
        label(Label1, "", {35, 261}, "Fichier bootstrap", {Face::Arial, 11, false}, kBlack));
    c.push_back(label(Label2, "", {35, 140}, "Fichier application", kText, kBlack));
    c.push_back(gauge(Gauge1, {35, 233, 225, 25}));
    c.push_back(label(Lb_adresse_ecrit0, "", {283, 332}, "", {Face::Arial, 13, true}, kBlack));
    c.push_back(label(Lb_Titre_Fichier, "", {35, 114}, "Fichier de sauvegarde:", kTitle, kNavy));
    c.push_back(hiddenEdit(Edit1, "", {35, 438, 393, 24}));
}

void addGuide(FormTable& table) {
    table.controls.push_back(
        label(Lb_Titr_Mod_Empl, "", {514, 88}, "Mode d'emploi:", kTitle, kNavy));
    for (int n = 1; n <= kGuideLines; ++n) {
        // Guide lines count from 1 in their names but from 0 in the array: Lb_Mod_Empl8 takes
        // kGuide[7].
        const GuideLine& line = kGuide[n - 1];
        Control shown = label(guideLineName(n), "", {376, line.top}, line.text, kText, kBlack);
        if (line.fixedPlace.width > 0) {
            shown.anchor = Anchor::FixedSize;
            shown.place = line.fixedPlace;
            shown.wordWrap = true;
        }
        table.controls.push_back(shown);
    }
}

void addTopBand(FormTable& table) {
    auto& c = table.controls;
    c.push_back(pictureButton(SpeedButton1, "", {0, 2, 73, 71}));
    c.push_back(panel(Panel1, "", {80, 0, 721, 72}));
    c.push_back(banner(Image1, Panel1, {208, 8, 505, 57}));
    c.push_back(lineSelector(Vitesse, {128, 36, 65, 24}, kSpeedItemTexts, "", kBand));
    c.push_back(lineSelector(Port, {128, 8, 65, 24}, kPortItemTexts, "", kBand));
    // Button2 is placed within Panel1, whose corner is at (80, 0): x 16 gives 96, the same left
    // edge as Button1 above it.
    c.push_back(button(Button2, Panel1, {16, 40, 97, 25}, "PC --> KL720", kBand));
    c.push_back(button(Button1, "", {96, 8, 97, 25}, "KL720 --> PC", kBand));
}

FormTable makeBackupFormTable() {
    FormTable table;
    table.caption = "Sauvegarde et restitution des données du KL720 version 2.0";
    table.bannerText = "Sauvegarde - restitution";
    table.windowFont = {Face::System, 13, true};
    table.menuTitle = "Fichiers";
    // An entry takes effect through its name: BackupFormLogic::clicked does nothing for a name it
    // does not list.
    table.menu = {{Fichier1, "sauvegarde"},
                  {restitution1, "restitution"},
                  {Fichier2, "sélection"},
                  {exit1, "sortie"}};
    addRunDisplay(table);
    addGuide(table);
    addTopBand(table);
    table.focusOrder = {Button1, Vitesse, Port, Button2};
    return table;
}

}  // namespace

const FormTable& backupFormTable() {
    // Built on the first call, which C++ guards against concurrent callers; the reference stays
    // valid until the program's static objects are destroyed.
    static const FormTable table = makeBackupFormTable();
    return table;
}

}  // namespace kl720::form
