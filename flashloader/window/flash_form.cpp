/*
 * Creates the flash terminal's controls in code and returns them as a FlashForm of plain pointers.
 * buildFlashForm prepares the window, then lets one builder per region create its controls and
 * store the pointers worth keeping. The focus order comes last because it reads those pointers. Qt
 * parents own the widgets, so the returned struct must not be used once the window is gone.
 */
#include "flashloader/window/flash_form.h"

#include <QApplication>
#include <QMenuBar>

#include "windows_common/form_window.h"
#include "windows_common/pictures.h"

namespace kl720::gui {

namespace {

// Passes the length because a string_view need not end in a zero byte. It counts bytes, not
// characters: the "é" in "descripteurs spéciaux" takes two.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Controls whose parent is Panel1 are placed from its corner, not the client's: the selectors at x
// 128 stand at 80 + 128 = 208 in the client, clear of Button1, which ends at 194.
void buildTopBand(QWidget* client, FlashForm& form) {
    form.SpeedButton1 = addPictureButton(client, QRect(0, 2, 73, 71), drawEmblem());
    form.Panel1 = addPanel(client, "Panel1", QRect(80, 0, 721, 72));
    const QFont list = formFont(Face::Arial, 13, false);
    form.Vitesse = addLineSelector(form.Panel1, "Vitesse", QRect(128, 36, 65, 24),
                                   {"9600", "19200", "38400", "57600", "115200"}, list);
    form.Vitesse->setPlaceholderText(QStringLiteral("Vitesse"));
    form.Port = addLineSelector(form.Panel1, "Port", QRect(128, 8, 65, 24),
                                {"COM1", "COM2", "COM3", "COM4"}, list);
    form.Port->setPlaceholderText(QStringLiteral("Port"));
    form.Image1 = addPicture(form.Panel1, QRect(208, 8, 505, 57),
                             drawBanner(QStringLiteral("Terminal de programmation")));
    form.Button1 = addButton(client, "Button1", QRect(94, 8, 100, 25),
                             QStringLiteral("Transfert Flash"), list);
    form.Button1->setDefault(true);
    // Button1 is a child of the client, like Panel1, and lies within the panel's area, so it must
    // stay above the panel to be seen and clicked.
    form.Button1->raise();
}

// The bootstrap and flash groups share one layout, 72 pixels apart: titles at 86 and 158, gauges
// at 110 and 182, file labels at 138 and 210.
void buildRunDisplay(QWidget* client, FlashForm& form) {
    const QFont title = formFont(Face::Arial, 16, true);
    form.Lb_Titre_boot = new FormLabel(client, "Lb_Titre_boot", {35, 86},
                                       QStringLiteral("Bootstrap:"), title, kNavy);
    form.Lb_Titre_boot->showBackground(kGrey);
    form.Lb_etat_boot = new FormLabel(client, "Lb_etat_boot", {214, 86},
                                      QStringLiteral("Etat inactif"), title, kTeal);
    form.Lb_etat_boot->showBackground(kGrey);
    form.Gauge1 = addGauge(client, "Gauge1", QRect(35, 110, 225, 25));
    form.Label1 = new FormLabel(client, "Label1", {35, 138}, QStringLiteral("Fichier bootstrap"),
                                formFont(Face::Arial, 11, false), kBlack);
    form.Lb_Titre_flash = new FormLabel(client, "Lb_Titre_flash", {35, 158},
                                        QStringLiteral("Opération sur la flash:"), title, kNavy);
    form.Lb_Titre_flash->showBackground(kGrey);
    form.Lb_etat_flash = new FormLabel(client, "Lb_etat_flash", {214, 158},
                                       QStringLiteral("Etat inactif"), title, kTeal);
    form.Lb_etat_flash->showBackground(kGrey);
    form.Gauge2 = addGauge(client, "Gauge2", QRect(35, 182, 225, 25));
    form.Lb_adresse_ecrit =
        new FormLabel(client, "Lb_adresse_ecrit", {283, 186}, QStringLiteral("adresse"),
                      formFont(Face::Arial, 13, true), kBlack);
    form.Label2 = new FormLabel(client, "Label2", {35, 210}, QStringLiteral("Fichier application"),
                                formFont(Face::Arial, 13, false), kBlack);
}

void addLegendRow(QWidget* panel, const char* shapeName, const char* labelName, int top,
                  Colour fill, Colour outline, const QString& caption) {
    // Neither pointer is kept: the panel, as Qt parent, deletes both widgets.
    new ShapeWidget(panel, shapeName, QRect(80, top, 17, 17), outline, fill);
    new FormLabel(panel, labelName, {110, top}, caption, formFont(Face::Arial, 11, false), kBlack);
}

void buildChoicePanel(QWidget* client, FlashForm& form) {
    form.Panel2 = addPanel(client, "Panel2", QRect(16, 248, 361, 329));
    const QFont heading = formFont(Face::Arial, 16, true);
    form.Lb_type_appli = new FormLabel(form.Panel2, "Lb_type_appli", {86, 21},
                                       QStringLiteral("Type de téléchargement:"), heading, kNavy);
    form.ComboB_choix_appli =
        addSelector(form.Panel2, "ComboB_choix_appli", QRect(108, 53, 145, 24), {},
                    formFont(Face::Arial, 13, false));
    form.Lb_choix_eff_sauv =
        new FormLabel(form.Panel2, "Lb_choix_eff_sauv", {67, 110},
                      QStringLiteral("Effacement des sauvegardes:"), heading, kNavy);
    const QFont boxFont = formFont(Face::System, 13, true);
    form.Chb_eff_sauv_base = addCheckBox(form.Panel2, "Chb_eff_sauv_base", QRect(108, 147, 109, 17),
                                         QStringLiteral("Descripteurs"), boxFont, kNavy);
    form.Chb_eff_sauv_appli =
        addCheckBox(form.Panel2, "Chb_eff_sauv_appli", QRect(108, 176, 149, 17),
                    QStringLiteral("Application ou DSD"), boxFont, kNavy);
    // The frame has no fill and is created before the legend rows, so they are stacked above it.
    // It starts at y 216 and is 81 high, which leaves room for the last row at 272.
    new ShapeWidget(form.Panel2, "Shape4", QRect(65, 216, 230, 81), kBlack, std::nullopt);
    addLegendRow(form.Panel2, "Shape1", "Label41", 224, kLightBlue, kDarkBlue,
                 QStringLiteral("Bloc logiciel non sélectionné"));
    addLegendRow(form.Panel2, "Shape2", "Label42", 248, kLightRed, kRed,
                 QStringLiteral("Bloc logiciel sélectionné et transmis"));
    addLegendRow(form.Panel2, "Shape3", "Label43", 272, kButtonFace, kBlack,
                 QStringLiteral("Hors logiciel"));
}

// Row n belongs to sector n throughout: QtFlashPanel uses the same index to read the box, colour
// the role caption and write the state.
void buildSectorTable(QWidget* client, FlashForm& form) {
    form.Group_Flash = addGroupBox(client, "Group_Flash", QRect(408, 80, 394, 497),
                                   formFont(Face::Arial, 16, true));
    setTextColour(form.Group_Flash, kNavy);
    QWidget* group = form.Group_Flash;
    const QFont heading = formFont(Face::Arial, 13, true);
    new FormLabel(group, "Lb_Chb_bloc", {109, 16}, QStringLiteral("Efface-écrit."), heading, kNavy);
    new FormLabel(group, "Lb_titre_bloc", {280, 16}, QStringLiteral("Etat des blocs:"), heading,
                  kNavy);
    const QFont role = formFont(Face::Arial, 11, false);
    for (int n = 0; n < kSectorCount; ++n) {
        const auto i = static_cast<std::size_t>(n);
        // Row 0 is at 40 and row 18 at 40 + 24 * 18 = 472, where its 17-pixel box still fits the
        // group's height of 497. One more row would start at 496 and be cut off.
        const int top = 40 + 24 * n;
        // Numbering starts at 3 because the run display already uses Label1 and Label2: sector 0
        // gets Label3, sector 18 gets Label21.
        const QByteArray roleName = "Label" + QByteArray::number(n + 3);
        const QString roleText = fromUtf8(kSectors[i].roleCaption);
        // "disponible" keeps the fixed size it has in the form.
        form.roleCaption[i] =
            n == 2 ? new FormLabel(group, roleName.constData(), {125 - 92, top}, roleText, role,
                                   kBlack, Anchor::FixedSize, QSize(92, 14))
                   : new FormLabel(group, roleName.constData(), {125, top}, roleText, role, kBlack,
                                   Anchor::Right);
        // This matters for row 2: its label is 92 pixels wide from x 33, so the text must sit at
        // its right to end at 125 like the other rows.
        form.roleCaption[i]->setAlignment(Qt::AlignRight | Qt::AlignTop);
        const QByteArray boxName = "Chb_wr_bloc" + QByteArray::number(n);
        form.Chb_wr_bloc[i] = addCheckBox(group, boxName.constData(), QRect(139, top, 17, 17),
                                          QString(), heading, kBlack);
        const QByteArray addressName = "Lb_adr_bloc" + QByteArray::number(n);
        form.Lb_adr_bloc[i] = new FormLabel(group, addressName.constData(), {165, top},
                                            fromUtf8(kSectors[i].addressCaption), heading, kNavy);
        // The initial text stands until QtFlashPanel::showSectorState replaces it.
        const QByteArray stateName = "Lb_etat_bloc" + QByteArray::number(n);
        form.Lb_etat_bloc[i] = new FormLabel(group, stateName.constData(), {294, top},
                                             QStringLiteral("non défini"), heading, kTeal);
        form.Lb_etat_bloc[i]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
}

void buildMenu(QMainWindow& window, FlashForm& form) {
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The menu keeps the desktop's own menu font, not the window's bold one.
    QFont menuFont = QApplication::font();
    // The font was returned by value, so this changes the menu only and not the application's
    // font.
    menuFont.setBold(false);
    bar->setFont(menuFont);
    QMenu* files = bar->addMenu(QStringLiteral("Fichiers"));
    files->setFont(menuFont);
    form.Fichier1 = files->addAction(QStringLiteral("transfert"));
    form.Fichier1->setObjectName(QStringLiteral("Fichier1"));
    form.Fichier2 = files->addAction(QStringLiteral("sélection"));
    form.Fichier2->setObjectName(QStringLiteral("Fichier2"));
    form.exit1 = files->addAction(QStringLiteral("sortie"));
    form.exit1->setObjectName(QStringLiteral("exit1"));
}

// Tab goes from the transfer button through the boxes in sector order, then to the selectors and
// the erase-save boxes, 25 stops in all. The list is needed because the controls are created in a
// different order.
void setFocusOrder(const FlashForm& form) {
    std::vector<QWidget*> order{form.Button1};
    for (QCheckBox* box : form.Chb_wr_bloc) {
        order.push_back(box);
    }
    order.insert(order.end(), {form.Vitesse, form.Port, form.ComboB_choix_appli,
                               form.Chb_eff_sauv_base, form.Chb_eff_sauv_appli});
    setTabOrder(order);
}

}  // namespace

FlashForm buildFlashForm(QMainWindow& window) {
    // The braces set every pointer to null, so a control read before its builder has run is null
    // and not a random address.
    FlashForm form{};
    QWidget* client = setUpFormWindow(
        window, QStringLiteral("Terminal de programmation KL720 version 2.0 (-> Windows XP)"));
    buildMenu(window, form);
    buildRunDisplay(client, form);
    buildChoicePanel(client, form);
    buildSectorTable(client, form);
    buildTopBand(client, form);
    setFocusOrder(form);
    return form;
}

}  // namespace kl720::gui
