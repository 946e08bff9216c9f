#include "backuptool/window/backup_form.h"

#include <QApplication>
#include <QMenuBar>

#include "windows_common/form_window.h"
#include "windows_common/pictures.h"

namespace kl720::gui {

namespace {

struct GuideLine {
    int top;
    const char* text;
    QSize fixedSize;  // empty: sized to its text
};

// The operating guide, with the blanks that push a word onto the next line of lines 4 and 5.
const GuideLine kGuide[] = {
    {130, "1 - Sélection du fichier de sauvegarde: commande \"Fichiers - sélection\".", {}},
    {160, "2 - Sélection du port de communication utilisé pour le PC.", {}},
    {190, "3 - Mettre hors tension le KL720.", {}},
    {220,
     "4 - Brancher le cordon de liaison entre le port COM du PC et la prise         imprimante "
     "du KL720.",
     {410, 32}},
    {258,
     "5 - Mettre sous tension le KL720 sans protection métrologique       (vis de plombage de la "
     "face arrière dévissée complètement).",
     {369, 31}},
    {297, "6 - Bouton \"KL720 --> PC\": sauvegarde ou \"PC --> KL720\": restitution.", {}},
    {327, "7 - Enlever le cordon de liaison PC-KL720..", {}},
    {357, "8 - Mettre hors, puis sous tension le KL720 pour travailler.", {}},
};

void buildTopBand(QWidget* client, BackupForm& form) {
    form.SpeedButton1 = addPictureButton(client, QRect(0, 2, 73, 71), drawEmblem());
    form.Panel1 = addPanel(client, "Panel1", QRect(80, 0, 721, 72));
    const QFont font = formFont(Face::System, 13, true);
    form.Image1 = addPicture(form.Panel1, QRect(208, 8, 505, 57),
                             drawBanner(QStringLiteral("Sauvegarde - restitution")));
    form.Vitesse = addLineSelector(form.Panel1, "Vitesse", QRect(128, 36, 65, 24),
                                   {"9600", "19200", "38400", "57600", "115200"}, font);
    form.Port = addLineSelector(form.Panel1, "Port", QRect(128, 8, 65, 24),
                                {"COM1", "COM2", "COM3", "COM4"}, font);
    form.Button2 = addButton(form.Panel1, "Button2", QRect(16, 40, 97, 25),
                             QStringLiteral("PC --> KL720"), font);
    form.Button1 =
        addButton(client, "Button1", QRect(96, 8, 97, 25), QStringLiteral("KL720 --> PC"), font);
    form.Button1->raise();
}

void buildRunDisplay(QWidget* client, BackupForm& form) {
    const QFont title = formFont(Face::Arial, 16, true);
    form.Lb_Titre_boot = new FormLabel(client, "Lb_Titre_boot", {35, 209},
                                       QStringLiteral("Initialisation KL720:"), title, kNavy);
    form.Lb_Titre_boot->showBackground(kGrey);
    form.Lb_etat_boot = new FormLabel(client, "Lb_etat_boot", {191, 209},
                                      QStringLiteral("Etat inactif"), title, kTeal);
    form.Lb_etat_boot->showBackground(kGrey);
    form.Lb_Titre_flash = new FormLabel(client, "Lb_Titre_flash", {35, 304},
                                        QStringLiteral("Transfert données:"), title, kNavy);
    form.Lb_Titre_flash->showBackground(kGrey);
    form.Lb_etat_flash = new FormLabel(client, "Lb_etat_flash", {191, 304},
                                       QStringLiteral("Etat inactif"), title, kTeal);
    form.Lb_etat_flash->showBackground(kGrey);
    form.Gauge2 = addGauge(client, "Gauge2", QRect(35, 328, 225, 25));
    form.Label1 = new FormLabel(client, "Label1", {35, 261}, QStringLiteral("Fichier bootstrap"),
                                formFont(Face::Arial, 11, false), kBlack);
    form.Label2 = new FormLabel(client, "Label2", {35, 140}, QStringLiteral("Fichier application"),
                                formFont(Face::Arial, 13, false), kBlack);
    form.Gauge1 = addGauge(client, "Gauge1", QRect(35, 233, 225, 25));
    form.Lb_adresse_ecrit0 = new FormLabel(client, "Lb_adresse_ecrit0", {283, 332}, QString(),
                                           formFont(Face::Arial, 13, true), kBlack);
    form.Lb_Titre_Fichier = new FormLabel(client, "Lb_Titre_Fichier", {35, 114},
                                          QStringLiteral("Fichier de sauvegarde:"), title, kNavy);
    form.Edit1 = new QLineEdit(client);
    form.Edit1->setObjectName(QStringLiteral("Edit1"));
    form.Edit1->setGeometry(35, 438, 393, 24);
    form.Edit1->hide();
}

void buildGuide(QWidget* client, BackupForm& form) {
    form.Lb_Titr_Mod_Empl =
        new FormLabel(client, "Lb_Titr_Mod_Empl", {514, 88}, QStringLiteral("Mode d'emploi:"),
                      formFont(Face::Arial, 16, true), kNavy);
    const QFont font = formFont(Face::Arial, 13, false);
    for (std::size_t i = 0; i < std::size(kGuide); ++i) {
        const GuideLine& line = kGuide[i];
        const QByteArray name = "Lb_Mod_Empl" + QByteArray::number(static_cast<int>(i + 1));
        const QString text = QString::fromUtf8(line.text);
        FormLabel* label =
            line.fixedSize.isEmpty()
                ? new FormLabel(client, name.constData(), {376, line.top}, text, font, kBlack)
                : new FormLabel(client, name.constData(), {376, line.top}, text, font, kBlack,
                                Anchor::FixedSize, line.fixedSize);
        label->setWordWrap(!line.fixedSize.isEmpty());
        form.Lb_Mod_Empl[i] = label;
    }
}

void buildMenu(QMainWindow& window, BackupForm& form) {
    QMenuBar* bar = window.menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // The menu keeps the desktop's own menu font, not the window's bold one.
    QFont menuFont = QApplication::font();
    menuFont.setBold(false);
    bar->setFont(menuFont);
    QMenu* files = bar->addMenu(QStringLiteral("Fichiers"));
    files->setFont(menuFont);
    const auto addCommand = [files](const char* name, const QString& text) {
        QAction* command = files->addAction(text);
        command->setObjectName(QString::fromLatin1(name));
        return command;
    };
    form.Fichier1 = addCommand("Fichier1", QStringLiteral("sauvegarde"));
    form.restitution1 = addCommand("restitution1", QStringLiteral("restitution"));
    form.Fichier2 = addCommand("Fichier2", QStringLiteral("sélection"));
    form.exit1 = addCommand("exit1", QStringLiteral("sortie"));
}

}  // namespace

BackupForm buildBackupForm(QMainWindow& window) {
    BackupForm form{};
    QWidget* client = setUpFormWindow(
        window, QStringLiteral("Sauvegarde et restitution des données du KL720 version 2.0"));
    buildMenu(window, form);
    buildRunDisplay(client, form);
    buildGuide(client, form);
    buildTopBand(client, form);
    setTabOrder({form.Button1, form.Vitesse, form.Port, form.Button2});
    return form;
}

}  // namespace kl720::gui
