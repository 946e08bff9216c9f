#include "form_qt/file_dialog.h"

#include <QFileDialog>

namespace kl720::form_qt {

std::optional<std::string> chooseFile(QWidget* parent, const form::FileChoice& choice,
                                      const std::string& currentPath) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // AnyFile: a new backup file is named by typing a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString::fromStdString(choice.defaultExtension));
    dialog.setNameFilter(QString::fromStdString(choice.filter));
    dialog.setDirectory(QString::fromStdString(initialDialogFolder(currentPath)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace kl720::form_qt
